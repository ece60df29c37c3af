// SPDX-License-Identifier: GPL-3.0-or-later
// Seen only by vitrack_storage and vitrack_model, in place of Qt's own header of this name that every Qt Widgets header includes
// first: a widget header spelt <QtWidgets/...> stops the build here too, not only <QWidget> (whose folder the
// model does not have on its include path).
#error "vitrack_storage and vitrack_model are widget-free: widgets belong in ui/ and windows/"
