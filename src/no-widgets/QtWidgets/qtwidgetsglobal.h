// Seen only by vitrack_model, in place of Qt's own header of this name that every Qt Widgets header includes
// first: a widget header spelt <QtWidgets/...> stops the build here too, not only <QWidget> (whose folder the
// model does not have on its include path).
#error "vitrack_model is widget-free: widgets belong in vitrack_gui"
