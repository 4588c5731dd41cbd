/*
 * Constructs the comment dialog, setting its object name to bugrep.
 */
#include "comment.h"

Tbugrep::Tbugrep(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("bugrep")); }
