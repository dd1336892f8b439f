#pragma once

#include <QFont>
#include <QString>

// The font face of the settings as the widgets take it.
namespace QtFonts {

// Whether a face of that name is installed, in any letter case and from any foundry.
bool isInstalled(const QString& face);
// The font `base` with the face `face`, or with the desktop's face when `face` is not installed
// here: a face the computer does not have would leave the choice of a stand-in to the font
// matcher, which may pick anything.
QFont withFace(QFont base, const QString& face);

} // namespace QtFonts
