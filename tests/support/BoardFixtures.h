#pragma once

#include <QByteArray>

// A new board file, byte for byte, as the "+" button writes it.
inline const QByteArray NewBoardBytes = "[CSV Reading Defaults]\n"
                                        "HTTP URL NEW CSV LIST=\n"
                                        "Use https=0\n"
                                        "CSV Filename=\n"
                                        "Check Monster COL=0\n"
                                        "Trenner=;\n"
                                        "Name=0\n"
                                        "Lebenskraft=0\n"
                                        "Abwehr=0\n"
                                        "Schlagen=0\n"
                                        "Schiessen=0\n"
                                        "Initiative=0\n"
                                        "Zauber=0\n"
                                        "Zielzauber=0\n";
