// The towns of the countries of several zones, by zone: the RD Congo's western provinces keep
// Kinshasa's hour (UTC+1), the others Lubumbashi's (UTC+2). A province's name stands for its
// towns (a school may write « Haut-Katanga » for its town), former names included.
#include "regles/tableur/tableur_fuseaux.h"

#include "regles/tableur/tableur_telephones.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

namespace tableur {

namespace {

// Letters and digits only, lower case, accents dropped: « Mbuji-Mayi » and « mbuji mayi » alike.
QString cle_de_ville(const QString& nom) {
    // Form D splits an accented letter into its base letter and a combining mark, so dropping the
    // marks leaves the plain letter: « Équateur » gives "equateur", « Mbuji-Mayi » gives
    // "mbujimayi".
    QString r;
    for (const QChar c : nom.normalized(QString::NormalizationForm_D)) {
        if (c.category() == QChar::Mark_NonSpacing) continue;
        if (c.isLetterOrNumber()) r += c.toLower();
    }
    return r;
}

// `region` must be spelled exactly as `region_du_pays` returns it, since both sides of the lookup
// join it to the town key.
struct Zone {
    const char* region;
    const char* fuseau;
    std::initializer_list<const char*> lieux;
};

// Case, accents and hyphens need no entry of their own, but a spelling with other letters does, as
// Muanda and Moanda show. A place belongs under one zone only: a later insert of the same key
// would replace the earlier one.
const Zone ZONES[] = {
    {"CD", "Africa/Kinshasa", {"Kinshasa",    "Kongo-Central", "Bas-Congo",     "Matadi",     "Boma",
                               "Muanda",      "Moanda",        "Mbanza-Ngungu", "Kwango",     "Kenge",
                               "Kwilu",       "Kikwit",        "Bandundu",      "Mai-Ndombe", "Inongo",
                               "Équateur",    "Mbandaka",      "Sud-Ubangi",    "Gemena",     "Zongo",
                               "Nord-Ubangi", "Gbadolite",     "Mongala",       "Lisala",     "Bumba"}},
    {"CD", "Africa/Lubumbashi", {"Haut-Katanga", "Katanga",
                                 "Lubumbashi",   "Likasi",
                                 "Kipushi",      "Lualaba",
                                 "Kolwezi",      "Tshopo",
                                 "Kisangani",    "Orientale",
                                 "Nord-Kivu",    "Goma",
                                 "Butembo",      "Beni",
                                 "Sud-Kivu",     "Bukavu",
                                 "Uvira",        "Kasaï-Oriental",
                                 "Mbuji-Mayi",   "Kasaï-Central",
                                 "Kananga",      "Kasaï-Occidental",
                                 "Kasaï",        "Tshikapa",
                                 "Maniema",      "Kindu",
                                 "Tanganyika",   "Kalemie",
                                 "Haut-Lomami",  "Kamina",
                                 "Lomami",       "Kabinda",
                                 "Mwene-Ditu",   "Sankuru",
                                 "Lusambo",      "Lodja",
                                 "Ituri",        "Bunia",
                                 "Haut-Uele",    "Isiro",
                                 "Bas-Uele",     "Buta",
                                 "Tshuapa",      "Boende"}},
};

// (region, town key) -> zone.
const QHash<QString, QString>& villes() {
    // Built on the first call and then only read; a key looks like "CD|mbujimayi". The names pass
    // through `cle_de_ville` here just as the searched town does, so a change to that function
    // applies to both sides at once.
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        for (const Zone& z : ZONES)
            for (const char* lieu : z.lieux)
                t.insert(QLatin1String(z.region) + QLatin1Char('|') + cle_de_ville(QString::fromUtf8(lieu)),
                         QString::fromLatin1(z.fuseau));
        return t;
    }();
    return table;
}

}  // namespace

// The whole text is tried first, then its parts from left to right, and the first known place
// decides. A region without rows in ZONES matches nothing and gives the empty text.
QString fuseau_de_la_ville(const QString& pays, const QString& ville) {
    if (ville.trimmed().isEmpty()) return {};
    const QString region = region_du_pays(pays);
    const auto trouve = [&](const QString& nom) {
        const QString cle = cle_de_ville(nom);
        // A text with no letter or digit, such as « - », has an empty key and is not looked up.
        return cle.isEmpty() ? QString() : villes().value(region + QLatin1Char('|') + cle);
    };
    if (const QString z = trouve(ville); !z.isEmpty()) return z;
    // « Lubumbashi, Haut-Katanga », « Goma (Nord-Kivu) », « Likasi — Haut-Katanga »: each part.
    static const QRegularExpression separateurs(QStringLiteral("[,;/()\\x{2014}\\x{2013}]"));
    // The hyphen is not a separator, so « Haut-Katanga » stays one part; the spaces left around a
    // part vanish in its key. In « Lubumbashi, Haut-Katanga » the whole gives
    // "lubumbashihautkatanga", which is not in the table, then the part « Lubumbashi » is found.
    for (const QString& part : ville.split(separateurs, Qt::SkipEmptyParts))
        if (const QString z = trouve(part); !z.isEmpty()) return z;
    // The empty text sends `fuseau_de_l_ecole` on to the country's zone.
    return {};
}

}  // namespace tableur
