#include "appearance/TForm2.h"

// The bestiary download.

void TForm2::Button7Click() {}
