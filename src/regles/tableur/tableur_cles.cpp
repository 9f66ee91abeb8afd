// The text primitives of the import, to the character as the school's server applies them: the
// key every header, synonym and option is matched by, and proper names re-cased and split.
#include "regles/tableur/tableur_cles.h"
#include "socle/litteral.h"

#include <QSet>

namespace tableur {

namespace {

using litteral::u;

// The particles that stay in small letters inside a name.
const QSet<QString>& particules() {
    static const QSet<QString> P{u("da"), u("das"), u("de"), u("den"), u("der"), u("des"), u("di"),  u("do"), u("dos"),
                                 u("du"), u("e"),   u("la"), u("le"),  u("les"), u("van"), u("von"), u("y")};
    return P;
}

// The words of a clean text (its blanks are single already).
QStringList mots(const QString& texte_propre) {
    return texte_propre.isEmpty() ? QStringList{} : texte_propre.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool est_lettre(char32_t c) { return QChar::isLetter(c); }
bool est_casse(char32_t c) { return QChar::isUpper(c) || QChar::isLower(c) || QChar::isTitleCase(c); }

// The clean text of a date-time as the server writes it in a key (« 2014-03-12 08:30:00 »).
QString iso_avec_heure(const QDateTime& dt) {
    QString t = dt.date().toString(Qt::ISODate) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("HH:mm:ss"));
    if (const int ms = dt.time().msec(); ms != 0)
        t += QLatin1Char('.') + QString::number(ms * 1000).rightJustified(6, QLatin1Char('0'));
    return t;
}

// Removes the remarks in parentheses or brackets and the asterisks, each for one blank.
QString sans_remarques(const QString& t) {
    QString r;
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
            const qsizetype fin = t.indexOf(c == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']'), i + 1);
            if (fin >= 0) {
                r += QLatin1Char(' ');
                i = fin + 1;
                continue;
            }
        } else if (c == QLatin1Char('*')) {
            r += QLatin1Char(' ');
            ++i;
            continue;
        }
        r += c;
        ++i;
    }
    return r;
}

}  // namespace

QString sans_accents(const QString& texte_) {
    const QList<uint> points = texte_.normalized(QString::NormalizationForm_KD).toUcs4();
    QList<uint> gardes;
    gardes.reserve(points.size());
    for (uint p : points)
        if (QChar::combiningClass(static_cast<char32_t>(p)) == 0) gardes.push_back(p);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(gardes.constData()), gardes.size());
}

QString cle(const Valeur& valeur) {
    QString t;
    if (std::holds_alternative<std::monostate>(valeur)) return {};
    if (const auto* b = std::get_if<bool>(&valeur)) {
        if (!*b) return {};
        t = u("True");
    } else if (const auto* e = std::get_if<long long>(&valeur)) {
        if (*e == 0) return {};
        t = QString::number(*e);
    } else if (const auto* d = std::get_if<double>(&valeur)) {
        if (*d == 0.0) return {};
        t = _repr(*d);
    } else if (const auto* m = std::get_if<Decimal>(&valeur)) {
        t = m->texte();
    } else if (const auto* j = std::get_if<QDate>(&valeur)) {
        t = j->toString(Qt::ISODate);
    } else if (const auto* dt = std::get_if<QDateTime>(&valeur)) {
        t = iso_avec_heure(*dt);
    } else if (const auto* i = std::get_if<Imbrique>(&valeur)) {
        t = texte_imbrique(*i);
    } else {
        t = std::get<QString>(valeur);
    }
    if (t.isEmpty()) return {};
    QString visibles;
    visibles.reserve(t.size());
    for (QChar c : std::as_const(t))
        if (!est_invisible(c.unicode())) visibles += c;
    QString bas = sans_accents(visibles).toLower();
    bas.replace(u("œ"), u("oe")).replace(u("æ"), u("ae"));
    QString r;
    r.reserve(bas.size());
    bool blanc = false;
    for (QChar c : std::as_const(bas)) {
        const char16_t x = c.unicode();
        if ((x >= u'a' && x <= u'z') || (x >= u'0' && x <= u'9')) {
            if (blanc && !r.isEmpty()) r += QLatin1Char(' ');
            blanc = false;
            r += c;
        } else {
            blanc = true;
        }
    }
    return r;
}

QString _majuscule_initiale(const QString& mot) {
    if (mot.isEmpty()) return {};
    const qsizetype premier = mot[0].isHighSurrogate() && mot.size() > 1 ? 2 : 1;
    return mot.left(premier).toUpper() + mot.mid(premier);
}

QString nom_propre(const Valeur& valeur) {
    QString brut = texte(valeur);
    brut.replace(QChar(0x2019), QLatin1Char('\''));
    if (brut.isEmpty()) return {};
    const QStringList liste = mots(brut);
    QStringList sortie;
    for (qsizetype i = 0; i < liste.size(); ++i) {
        const QString& mot = liste[i];
        bool lettre = false, tout_haut = true, tout_bas = true;
        for (char32_t c : mot.toUcs4()) {
            if (!est_lettre(c)) continue;
            lettre = true;
            tout_haut = tout_haut && QChar::isUpper(c);
            tout_bas = tout_bas && QChar::isLower(c);
        }
        if (lettre && !tout_haut && !tout_bas) {
            sortie << mot;
            continue;
        }
        const QString bas = mot.toLower();
        if (i > 0 && particules().contains(bas)) {
            sortie << bas;
            continue;
        }
        // Cut before and after each hyphen and apostrophe, which stay as pieces of their own.
        QString remis, morceau;
        for (QChar c : bas) {
            if (c == QLatin1Char('-') || c == QLatin1Char('\'')) {
                remis += _majuscule_initiale(morceau) + c;
                morceau.clear();
            } else {
                morceau += c;
            }
        }
        sortie << remis + _majuscule_initiale(morceau);
    }
    return sortie.join(QLatin1Char(' '));
}

namespace {

// The civil titles and honorifics written before a name, as schools write them (« Mme », « M. »,
// « Mlle », « Dr », « Veuve », « Vve », « Hadja », « El Hadj »…), by their key: how many of the
// first words of `liste` one of them takes, 0 when the first word opens none.
qsizetype titre_civil(const QStringList& liste) {
    static const QSet<QString> TITRES{
        u("m"),        u("mr"),         u("mme"),          u("mmes"),      u("mlle"),     u("mlles"), u("mm"),
        u("monsieur"), u("madame"),     u("mademoiselle"), u("messieurs"), u("mesdames"), u("dr"),    u("docteur"),
        u("pr"),       u("professeur"), u("me"),           u("maitre"),    u("veuve"),    u("vve"),   u("hadj"),
        u("hadji"),    u("elhadj"),     u("elhadji"),      u("hadja"),     u("hadjia")};
    const QString premier = cle(Valeur(liste.first()));
    // « El Hadj » and « El Hadji » in two words; « El » alone opens a name.
    if (premier == QLatin1String("el") && liste.size() > 1) {
        const QString second = cle(Valeur(liste[1]));
        if (second == QLatin1String("hadj") || second == QLatin1String("hadji")) return 2;
    }
    if (premier == QLatin1String("el hadj") || premier == QLatin1String("el hadji")) return 1;
    return TITRES.contains(premier) ? 1 : 0;
}

}  // namespace

std::pair<QString, QString> separer_nom_complet(const Valeur& valeur, bool prenom_d_abord_) {
    QStringList liste = mots(texte(valeur));
    // The titles before the name are no part of it, however many (while a word of the name is left).
    while (liste.size() > 1) {
        const qsizetype n = titre_civil(liste);
        if (n == 0 || n >= liste.size()) break;
        liste.remove(0, n);
    }
    if (liste.isEmpty()) return {};
    if (liste.size() == 1) return {QString(), nom_propre(liste[0])};
    QStringList capitales, autres;
    for (const QString& mot : liste) {
        const QList<uint> points = mot.toUcs4();
        bool casse = false, haut = true;
        for (uint p : points) {
            const auto c = static_cast<char32_t>(p);
            if (!est_casse(c)) continue;
            casse = true;
            haut = haut && QChar::isUpper(c);
        }
        (points.size() > 1 && casse && haut ? capitales : autres) << mot;
    }
    if (!capitales.isEmpty() && !autres.isEmpty())
        return {nom_propre(autres.join(QLatin1Char(' '))), nom_propre(capitales.join(QLatin1Char(' ')))};
    if (prenom_d_abord_)
        return {nom_propre(liste.mid(0, liste.size() - 1).join(QLatin1Char(' '))), nom_propre(liste.last())};
    return {nom_propre(liste.mid(1).join(QLatin1Char(' '))), nom_propre(liste.first())};
}

bool prenom_d_abord(const QString& entete) {
    const QString k = cle(entete);
    return k.startsWith(QLatin1String("prenom")) || k.startsWith(QLatin1String("first"));
}

// ---- Header association ----

QString _cle_entete(const Valeur& entete) { return cle(sans_remarques(texte(entete))); }

}  // namespace tableur
