/*
 * Loads one font file into the application's font database and remembers its family name.
 */
#include "objects_testfont.h"

#include <QFontDatabase>

QString registerTestFont()
{
    static QString family;
    // Only a success is remembered; after a failed load the next call tries again.
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(
            QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
        if (id >= 0) {
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty())
                family = families.first();
        }
    }
    return family;
}
