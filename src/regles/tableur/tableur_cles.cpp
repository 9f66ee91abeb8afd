// The text primitives of the import, to the character as the school's server applies them: the
// key every header, synonym and option is matched by, and proper names re-cased and split.
#include "regles/tableur/tableur_cles.h"
#include "regles/tableur/tableur_telephones.h"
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
        // « épouse », « née », « veuve » inside a name tie two surnames: small letters.
        if (i > 0 && i + 1 < liste.size() && _alliance(mot)) {
            sortie << mot.toLower();
            continue;
        }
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

// The civil titles written before a name (« Mme », « M. », « Mlle », « Dr », « Me », « Feu »,
// « Veuve »…), by their key: taken off at the head of the name only, where they cannot be an
// initial (and where « Veuve », « Épouse » or « Née » is a title: inside a name it ties two
// surnames).
const QSet<QString>& TITRES_EN_TETE() {
    static const QSet<QString> T{u("m"),     u("mr"),  u("mm"),     u("me"), u("pr"),   u("dr"), u("feu"),
                                 u("veuve"), u("vve"), u("epouse"), u("ep"), u("epse"), u("nee")};
    return T;
}

// The honorifics written in every country the school form offers, by their key, taken off
// wherever they stand: the civil ones written in full (« Madame »…) and those of the pilgrimage
// and of the mosque (« El Hadj », « Elh. », « Hadja » and « Adja », « Aja », « Imam »,
// « Oustaz »…).
const QSet<QString>& HONORIFIQUES() {
    static const QSet<QString> H{
        u("mme"),       u("mmes"),     u("mlle"),    u("mlles"),      u("monsieur"), u("madame"), u("mademoiselle"),
        u("messieurs"), u("mesdames"), u("docteur"), u("professeur"), u("maitre"),   u("hadj"),   u("hadji"),
        u("elhadj"),    u("elhadji"),  u("elhadja"), u("elh"),        u("hadja"),    u("hadjia"), u("alhadji"),
        u("alhaji"),    u("alhadj"),   u("alhadja"), u("adja"),       u("aja"),      u("imam"),   u("iman"),
        u("oustaz"),    u("oustaze"),  u("ustaz"),   u("ustaza"),     u("oustaza")};
    return H;
}

// A country's own words, by its region code: the honorifics its schools write besides those of
// every country, and the given names of its people that look like a title (never taken off).
struct MotsDuPays {
    const char* region;
    QSet<QString> honorifiques;
    QSet<QString> prenoms;
};

const QList<MotsDuPays>& MOTS_DES_PAYS() {
    static const QList<MotsDuPays> M{
        // The scholar's title of the Hausa country (« Mallam Sani »), and « Hajiya » as written there.
        {"NE",
         {u("mallam"), u("malam"), u("malan"), u("hajiya"), u("hadjiya"), u("alh")},
         {u("hadjara"), u("adjaratou"), u("hadiza"), u("hadjo")}},
        // « Hadjé » (« Hadje », « Hadjè ») is the title of a woman back from the pilgrimage in Chad.
        {"TD",
         {u("mallam"), u("malam"), u("hajiya"), u("alh"), u("hadje"), u("hadjie"), u("hadjiya"), u("alhadje")},
         {u("hadjara"), u("adjaratou"), u("hadiza")}},
        {"CM", {u("mallam"), u("malam"), u("hajiya"), u("alh")}, {u("hadjara"), u("adjaratou"), u("hadiza")}},
        {"GN", {u("alh")}, {u("hadjara"), u("adjaratou")}},
    };
    return M;
}

const MotsDuPays* mots_du_pays(const QString& region) {
    for (const MotsDuPays& m : MOTS_DES_PAYS())
        if (region == QLatin1String(m.region)) return &m;
    return nullptr;
}

// The words that schools there write as the first piece of a given name (« Serigne Modou »,
// « Sokhna Awa », « Mame Diarra », « Ndèye Fatou »): part of the given name, never a surname.
const QSet<QString>& DEBUTS_DE_PRENOM() {
    static const QSet<QString> D{u("serigne"), u("sokhna"), u("sokna"), u("mame"),
                                 u("mam"),     u("ndeye"),  u("baye"),  u("cheikh")};
    return D;
}

bool debut_de_prenom(const QString& mot) { return DEBUTS_DE_PRENOM().contains(cle(Valeur(mot))); }

// How many words of `liste` from `i` a title or an honorific of the country of `mots_pays` takes
// (« El Hadj » and « Al Hadji » in two words: « El » alone opens a name), 0 when none begins there
// or when the word is a given name of that country; the civil titles of TITRES_EN_TETE only at
// the head (`i` 0). `en_tete` says which kind it is.
qsizetype honorifique(const QStringList& liste, qsizetype i, const MotsDuPays* mots_pays, bool& en_tete) {
    en_tete = false;
    const QString mot = cle(Valeur(liste[i]));
    if (mots_pays && mots_pays->prenoms.contains(mot)) return 0;
    if ((mot == QLatin1String("el") || mot == QLatin1String("al")) && i + 1 < liste.size()) {
        const QString second = cle(Valeur(liste[i + 1]));
        for (const char* h : {"hadj", "hadji", "hadja", "haj", "haji", "hadje"})
            if (second == QLatin1String(h)) return 2;
    }
    // Written in one word with a hyphen (« Al-Hadj », « El-Hadji »): one key of two words.
    for (const char* h : {"el hadj", "el hadji", "el hadja", "el haj", "el haji", "el hadje", "al hadj", "al hadji",
                          "al hadja", "al haj", "al haji", "al hadje"})
        if (mot == QLatin1String(h)) return 1;
    if (HONORIFIQUES().contains(mot) || (mots_pays && mots_pays->honorifiques.contains(mot))) return 1;
    en_tete = i == 0 && TITRES_EN_TETE().contains(mot);
    return en_tete ? 1 : 0;
}

// A word typed in capitals (two letters or more, every cased one upper).
bool en_capitales(const QString& mot) {
    const QList<uint> points = mot.toUcs4();
    bool casse = false, haut = true;
    for (uint p : points) {
        const auto c = static_cast<char32_t>(p);
        if (!est_casse(c)) continue;
        casse = true;
        haut = haut && QChar::isUpper(c);
    }
    return points.size() > 1 && casse && haut;
}

}  // namespace

bool _alliance(const QString& mot) {
    const QString k = cle(Valeur(mot));
    // « wa » (« son of », « daughter of ») ties a Congolese name to the father's: « Ilunga wa Ilunga ».
    for (const char* a : {"epouse", "ep", "epse", "nee", "veuve", "vve", "wa"})
        if (k == QLatin1String(a)) return true;
    return false;
}

QStringList _sans_honorifiques(const QStringList& mots_, const QString& pays) {
    const MotsDuPays* mots_pays = mots_du_pays(region_du_pays(pays));
    QStringList liste = mots_;
    // The titles are no part of the name, however many and wherever: a civil title at the head
    // while a word of the name is left, an honorific while a given name and a surname are left
    // once it is off (« Hadja Kaboré » is a woman whose given name is Hadja).
    for (qsizetype i = 0; i < liste.size() && liste.size() > 1;) {
        bool en_tete = false;
        const qsizetype n = honorifique(liste, i, mots_pays, en_tete);
        const bool ote = n > 0 && (en_tete ? n < liste.size() : liste.size() - n >= 2);
        if (!ote) {
            ++i;
            continue;
        }
        liste.remove(i, n);
    }
    return liste;
}

namespace {

// A name's words parted from its surname's ties: « épouse X », « ép. X », « Epse X », « née X »,
// « veuve X », « Vve X », « wa X » wherever they stand (after the surname, after the given names, in
// the middle), each tie with the whole name after it, in the order written: the words in capitals
// that follow it when the name after it is in capitals (« épse KALONJI MUTOMBO »), else one word,
// or, where the register writes the given names last (`jusqu_a` the index of the first word they
// may be), every word before them.
struct SansAlliances {
    QStringList mots;
    QStringList alliances;
};

SansAlliances sans_alliances(const QStringList& liste, qsizetype jusqu_a = -1) {
    SansAlliances r;
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (i + 1 < liste.size() && _alliance(liste[i]) && !_alliance(liste[i + 1])) {
            r.alliances << liste[i] << liste[i + 1];
            const bool capitales = en_capitales(liste[i + 1]);
            qsizetype j = i + 2;
            for (; j < liste.size() && !_alliance(liste[j]); ++j) {
                const bool suit = capitales ? en_capitales(liste[j]) : j < jusqu_a;
                if (!suit) break;
                r.alliances << liste[j];
            }
            i = j - 1;
            continue;
        }
        r.mots << liste[i];
    }
    return r;
}

// The given names and the surname of words without ties.
// Where the register writes the whole name (`nom_entier`: surname and post-name, then the given
// name), the given name is the one word at the end the order asks for and the other words are the
// surname; elsewhere the surname is that one word and the other words the given names.
std::pair<QStringList, QStringList> prenoms_et_nom(const QStringList& liste, bool prenom_d_abord_, bool nom_entier) {
    if (liste.size() <= 1) return {{}, liste};
    // A word in capitals is the surname wherever it stands (a given name's first piece in capitals
    // stays a given name): when some word of the name is not in capitals.
    QStringList capitales, autres;
    bool signal = false;
    for (const QString& mot : liste) {
        const bool haut = en_capitales(mot) && !debut_de_prenom(mot);
        (haut ? capitales : autres) << mot;
        signal = signal || (!haut && !debut_de_prenom(mot));
    }
    if (!capitales.isEmpty() && signal) return {autres, capitales};
    // Else the order: the surname one word at the end it asks for, never a given name's first
    // piece (which holds to the word after it); when the order would make it one, the other end.
    QList<QStringList> unites;
    for (qsizetype i = 0; i < liste.size(); ++i) {
        if (i > 0 && debut_de_prenom(liste[i - 1]) && !unites.isEmpty())
            unites.last() << liste[i];
        else
            unites.append(QStringList{liste[i]});
    }
    const auto lie = [](const QStringList& u_) { return u_.size() > 1 || debut_de_prenom(u_.first()); };
    if (nom_entier && unites.size() > 1) {
        const qsizetype rang = prenom_d_abord_ ? 0 : unites.size() - 1;
        QStringList nom;
        for (qsizetype i = 0; i < unites.size(); ++i)
            if (i != rang) nom << unites[i];
        return {unites[rang], nom};
    }
    qsizetype rang = prenom_d_abord_ ? unites.size() - 1 : 0;
    if (lie(unites[rang])) rang = unites.size() - 1 - rang;
    if (unites.size() == 1 || lie(unites[rang])) {
        // One given name alone, or given names only: the last word is the surname.
        return {liste.mid(0, liste.size() - 1), liste.mid(liste.size() - 1)};
    }
    QStringList prenoms;
    for (qsizetype i = 0; i < unites.size(); ++i)
        if (i != rang) prenoms << unites[i];
    return {prenoms, unites[rang]};
}

}  // namespace

bool nom_entier_du_pays(const QString& pays) { return region_du_pays(pays) == QLatin1String("CD"); }

std::pair<QString, QString> separer_nom_complet(const Valeur& valeur, bool prenom_d_abord_, const QString& pays,
                                                bool ordre_de_l_entete) {
    // Where the register writes surname, post-name and given name in that order, that order holds
    // unless a header says otherwise.
    const bool nom_entier = nom_entier_du_pays(pays);
    const bool prenom_devant = nom_entier && !ordre_de_l_entete ? false : prenom_d_abord_;
    const QStringList liste = _sans_honorifiques(mots(texte(valeur)), pays);
    const SansAlliances lu = sans_alliances(liste, nom_entier && !prenom_devant ? liste.size() - 1 : -1);
    if (lu.mots.isEmpty() && lu.alliances.isEmpty()) return {};
    // The ties and the names they bring belong with the surname, behind it, never with the given
    // names: the surname is found among the other words.
    const auto [prenoms, nom] = prenoms_et_nom(lu.mots, prenom_devant, nom_entier);
    return {nom_propre(prenoms.join(QLatin1Char(' '))), nom_propre((nom + lu.alliances).join(QLatin1Char(' ')))};
}

QString cle_de_personne(const QString& prenom, const QString& nom, const QString& pays) {
    // The person is his given names and his own surname: a name tied to his by « épouse »,
    // « veuve »… is no part of the key, nor any title or honorific, however few words are left
    // (« Mallam Aboubakar » and « Aboubakar » at one number are one guardian).
    const MotsDuPays* mots_pays = mots_du_pays(region_du_pays(pays));
    // A tie inside the surname brings every word after it in the surname (« Ngalula épse Kalonji
    // Mutombo »): the split puts the ties behind the own surname.
    QStringList propre = mots(nom.simplified());
    for (qsizetype i = 1; i + 1 < propre.size(); ++i)
        if (_alliance(propre[i])) {
            propre = propre.mid(0, i);
            break;
        }
    QStringList liste = sans_alliances(_sans_honorifiques(mots(prenom.simplified()) + propre, pays)).mots;
    for (qsizetype i = 0; i < liste.size() && liste.size() > 1;) {
        bool en_tete = false;
        const qsizetype n = honorifique(liste, i, mots_pays, en_tete);
        if (n > 0 && n < liste.size())
            liste.remove(i, n);
        else
            ++i;
    }
    QStringList cles;
    for (const QString& mot : std::as_const(liste))
        if (!debut_de_prenom(mot)) cles << cle(Valeur(mot));
    cles.removeAll(QString());
    cles.sort();
    return cles.join(QLatin1Char(' '));
}

QString cle_du_nom_entier(const QString& nom_complet, const QString& pays) {
    const auto [prenom, nom] = separer_nom_complet(Valeur(nom_complet), true, pays);
    return cle_de_personne(prenom, nom, pays);
}

QString nom_a_transmettre(const QString& prenom, const QString& nom) {
    const QString haut = nom.toUpper();
    return prenom.isEmpty() ? haut : prenom + QLatin1Char(' ') + haut;
}

bool nom_d_abord(const QString& entete) {
    const QString k = cle(entete);
    for (const char* debut : {"nom et prenom", "nom prenom", "noms et prenom", "nom et prenoms", "nom s et prenom",
                              "nom s prenom", "last name first name", "surname"})
        if (k.startsWith(QLatin1String(debut))) return true;
    // « Noms » alone: the whole name as the register writes it, surname first.
    return k == QLatin1String("noms") || k.startsWith(QLatin1String("noms "));
}

bool prenom_d_abord(const QString& entete) {
    const QString k = cle(entete);
    return k.startsWith(QLatin1String("prenom")) || k.startsWith(QLatin1String("first"));
}

// ---- Header association ----

QString _cle_entete(const Valeur& entete) { return cle(sans_remarques(texte(entete))); }

}  // namespace tableur
