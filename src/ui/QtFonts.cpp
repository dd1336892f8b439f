#include "ui/QtFonts.h"

#include "settings/FontFace.h"

#include <QApplication>
#include <QFontDatabase>

#include <algorithm>

namespace QtFonts {

bool isInstalled(const QString& face)
{
    const QString wanted = FontFace::faceName(face);
    if (wanted.isEmpty())
        return false;
    const QStringList families = QFontDatabase::families();
    return std::any_of(families.begin(), families.end(), [&wanted](const QString& family) {
        return FontFace::faceName(family).compare(wanted, Qt::CaseInsensitive) == 0;
    });
}

QFont withFace(QFont base, const QString& face)
{
    base.setFamily(isInstalled(face) ? FontFace::faceName(face) : QApplication::font().family());
    return base;
}

} // namespace QtFonts
