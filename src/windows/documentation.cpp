/*
 * Constructs the documentation dialog, setting its object name to doc.
 */
#include "documentation.h"

Tdoc::Tdoc(QWidget* parent) : QDialog(parent) { setObjectName(QStringLiteral("doc")); }
