// The workbooks the import writes for the school: the template of a kind (data sheet, help sheet,
// hidden lists) with its CSV twin, and the report of an import, which can be corrected and
// imported again.
#include "regles/tableur/tableur_modele.h"
#include "socle/litteral.h"

namespace tableur {

namespace {

using litteral::u;

// The natures the template names a format for (the help falls back on « Texte », the prompt on
// nothing, for any other).
bool nature_connue(const QString& nature) {
    static const QSet<QString> N{u("texte"),     u("nom"),    u("date"),   u("date_naissance"), u("sexe"),
                                 u("telephone"), u("email"),  u("entier"), u("note"),           u("choix"),
                                 u("liste"),     u("classe"), u("oui_non")};
    return N.contains(nature);
}

// Whatever the school types in a text column stays as typed (leading zeros, a « + »).
bool colonne_de_texte(const Colonne& c) {
    static const QSet<QString> N{u("texte"), u("nom"), u("telephone"), u("classe"), u("liste")};
    return N.contains(c.nature) || c.cle == u("matricule");
}

// The pointer returned points into `listes`, so it is valid only while that list lives unchanged.
// An entry without values is passed over, and a later one of the same name can still answer; null
// means there is nothing to offer.
const QStringList* liste_connue(const Listes& listes, const QString& nom) {
    if (nom.isEmpty()) return nullptr;
    for (const auto& [cle, valeurs] : listes) {
        if (cle == nom && !valeurs.isEmpty()) return &valeurs;
    }
    return nullptr;
}

// The values of a column's drop-down list: its option labels, else the school's list it names
// (not for a column of several values per cell).
QStringList valeurs_de_la_colonne(const Colonne& c, const Listes& listes) {
    // An empty result tells `feuilles_du_modele` to give the column no drop-down list. Options win
    // over the school's list when a column has both.
    QStringList sortie;
    if (!c.options.isEmpty()) {
        for (const Option& o : c.options) sortie << o.libelle;
        return sortie;
    }
    if (c.nature != u("liste")) {
        if (const QStringList* l = liste_connue(listes, c.liste)) return *l;
    }
    return sortie;
}

// The first `n` values joined by ", ", and « … » when there are more.
QString premieres(const QStringList& valeurs, int n) {
    return valeurs.mid(0, n).join(u(", ")) + (valeurs.size() > n ? u("…") : QString());
}

// Joins up to three parts: the column's own help, all its option labels, and the first 15 values
// of the school's list. A column of several values per cell gets no school values. The final trim
// removes the leading space left when the help is empty.
QString explication(const Colonne& c, const Listes& listes) {
    QString e = c.aide;
    if (!c.options.isEmpty()) {
        QStringList libelles;
        for (const Option& o : c.options) libelles << o.libelle;
        if (!e.isEmpty()) e += QLatin1Char(' ');
        e += u("Valeurs : ") + libelles.join(u(", ")) + u(".");
    }
    if (c.nature != u("liste")) {
        if (const QStringList* l = liste_connue(listes, c.liste))
            e += u(" Dans Mirevo : ") + premieres(*l, 15) + u(".");
    }
    return e.trimmed();
}

// Every cell is made from a string, so an example such as "0612" goes in as text and not as a
// number.
QList<Valeur> rangee(const QStringList& textes) {
    QList<Valeur> sortie;
    sortie.reserve(textes.size());
    for (const QString& t : textes) sortie << t;
    return sortie;
}

// A CSV field, quoted when it holds the separator, a double quote or a line end.
QString champ_csv(const QString& champ) {
    if (!champ.contains(QLatin1Char(';')) && !champ.contains(QLatin1Char('"')) && !champ.contains(QLatin1Char('\r')) &&
        !champ.contains(QLatin1Char('\n')))
        return champ;
    // Inner quotes are doubled before the outer pair is added, otherwise the outer ones would be
    // doubled too: Jo "Z" becomes "Jo ""Z""".
    QString q = champ;
    q.replace(QLatin1Char('"'), u("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

QString enregistrement_csv(const QStringList& champs) {
    QStringList sortie;
    for (const QString& c : champs) sortie << champ_csv(c);
    return sortie.join(QLatin1Char(';')) + u("\r\n");
}

}  // namespace

// Builds the sheets in the order data, help, hidden lists. A column's rank in `colonnes` is its
// index everywhere on the data sheet: header, widths, text columns, drop-down lists and prompts.
// The example row must follow the same order to stand under the right headers.
QList<FeuilleEcrite> feuilles_du_modele(const TypeImport& type_import, const Listes& listes, const QString& ecole) {
    const QList<Colonne> colonnes = type_import.colonnes_du_modele();

    FeuilleEcrite donnees;
    donnees.nom = type_import.feuille;
    QList<Valeur> entete;
    for (const Colonne& c : colonnes) entete << (c.requise ? c.libelle + u(" *") : c.libelle);
    donnees.lignes << entete << rangee(type_import.exemple());
    // Style keys are row indexes from 0: the header is row 0 and the example row 1.
    donnees.styles.insert(1, u("exemple"));

    QList<QStringList> colonnes_listes;
    for (int rang = 0; rang < colonnes.size(); ++rang) {
        const Colonne& c = colonnes[rang];
        // Width grows with the label but never goes under 14: a label of 5 characters gives 14,
        // one of 20 gives 26.
        donnees.largeurs << double(std::max<qsizetype>(14, c.libelle.size() + 6));
        if (colonne_de_texte(c)) donnees.colonnes_texte.insert(rang);
        const QStringList valeurs = valeurs_de_la_colonne(c, listes);
        if (!valeurs.isEmpty()) {
            // Each column its own copy of its list, in its own column of the hidden sheet.
            const QString lettre = lettres(int(colonnes_listes.size()));
            // The letter above was taken from the size before this append, so it names the column
            // this list is about to occupy. Appending first would make the reference point one
            // column too far.
            colonnes_listes << valeurs;
            // Row 1 of the hidden sheet holds the title, so the values start at row 2 and end at
            // their count plus one: three values give rows 2 to 4. The sheet name spelled here
            // must match the one given to `cachee` below.
            const QString reference =
                u("Listes!$") + lettre + u("$2:$") + lettre + u("$") + QString::number(valeurs.size() + 1);
            donnees.listes.append({rang, reference, u("Valeur hors de la liste. Attendu : ") + premieres(valeurs, 12)});
        }
        const QString bulle = !c.aide.isEmpty()         ? c.aide
                              : nature_connue(c.nature) ? libelle_de_nature(c.nature)
                                                        : QString();
        if (!bulle.isEmpty()) donnees.bulles.append({rang, c.libelle, bulle});
    }

    FeuilleEcrite aide;
    aide.nom = u("Aide");
    // The first row here is a title. The real column header comes further down and receives its
    // style by hand.
    aide.entete = false;
    aide.retour_a_la_ligne = true;
    aide.largeurs = {26.0, 14.0, 22.0, 70.0, 22.0};
    aide.lignes << QList<Valeur>{u("Importer : ") + type_import.titre +
                                 (ecole.isEmpty() ? QString() : u(" — ") + ecole)};
    aide.styles.insert(0, u("titre"));
    aide.lignes << QList<Valeur>{type_import.description} << QList<Valeur>{};
    for (const QString& consigne : type_import.consignes) aide.lignes << QList<Valeur>{u("• ") + consigne};
    aide.lignes << QList<Valeur>{};
    // The size before the append is the index of the row that comes next. With two instructions,
    // rows 0 to 5 are title, description, blank, two instructions and blank, so the header style
    // goes on row 6. This line must stay before the append.
    aide.styles.insert(int(aide.lignes.size()), u("entete"));
    aide.lignes << rangee({u("Colonne"), u("Obligatoire"), u("Format"), u("Ce qu'on y met"), u("Exemple")});
    for (const Colonne& c : colonnes) {
        aide.lignes << rangee({c.libelle, c.requise ? u("oui") : u("non"), libelle_de_nature(c.nature),
                               explication(c, listes), c.exemple});
    }

    QList<FeuilleEcrite> feuilles{donnees, aide};
    // Without any drop-down list there is no reference to satisfy, and the workbook keeps two
    // sheets.
    if (!colonnes_listes.isEmpty()) {
        FeuilleEcrite cachee;
        cachee.nom = u("Listes");
        cachee.cachee = true;
        QList<Valeur> titres;
        qsizetype hauteur = 0;
        for (int k = 0; k < colonnes_listes.size(); ++k) {
            titres << u("Liste ") + QString::number(k + 1);
            hauteur = std::max(hauteur, colonnes_listes[k].size());
        }
        cachee.lignes << titres;
        // Lists of unequal length share one grid, the shorter ones filled with empty text. With
        // lists of 2 and 5 values there are five rows, and the first list's reference still stops
        // at row 3, so its filler is not offered as a choice.
        for (qsizetype i = 0; i < hauteur; ++i) {
            QList<Valeur> r;
            for (const QStringList& l : colonnes_listes) r << (i < l.size() ? l[i] : QString());
            cachee.lignes << r;
        }
        feuilles << cachee;
    }
    return feuilles;
}

QByteArray modele_xlsx(const TypeImport& type_import, const Listes& listes, const QString& ecole) {
    return ecrire_xlsx(feuilles_du_modele(type_import, listes, ecole));
}

// The labels go out without the " *" that marks required columns in the workbook. The leading
// U+FEFF, once encoded as UTF-8, is the mark by which Excel recognises the encoding and shows
// accents properly.
QString modele_csv(const TypeImport& type_import) {
    QStringList libelles;
    for (const Colonne& c : type_import.colonnes_du_modele()) libelles << c.libelle;
    return QString(QChar(0xFEFF)) + enregistrement_csv(libelles) + enregistrement_csv(type_import.exemple());
}

FeuilleEcrite feuille_du_rapport(const QStringList& entetes, const QList<LigneDuRapport>& lignes,
                                 const QString& titre) {
    // Outcome words are matched exactly, in their masculine and feminine forms. A word that is not
    // in this map leaves its line without a style, so a new outcome needs an entry here.
    static const QMap<QString, QString> TONS{
        {u("Erreur"), u("erreur")},  {u("Créé"), u("ok")},        {u("Créée"), u("ok")},
        {u("Mis à jour"), u("ok")},  {u("Mise à jour"), u("ok")}, {u("Ignoré"), u("alerte")},
        {u("Ignorée"), u("alerte")}, {u("Doublon"), u("alerte")}, {u("Non importée"), u("alerte")}};
    FeuilleEcrite f;
    // Excel accepts at most 31 characters in a sheet name.
    f.nom = titre.left(31);
    f.lignes << (QList<Valeur>{u("Ligne"), u("Statut"), u("Message")} + rangee(entetes));
    for (const LigneDuRapport& l : lignes) {
        // The line number stays an integer cell, while the file's values are all turned into text
        // by `texte`.
        QList<Valeur> r{static_cast<long long>(l.numero), l.statut, l.message};
        for (const Valeur& v : l.valeurs) r << texte(v);
        // The style is recorded before the row is appended, when the size still equals the row's
        // index: the header is row 0, so the first report line gets key 1.
        if (const auto ton = TONS.constFind(l.statut); ton != TONS.cend()) f.styles.insert(int(f.lignes.size()), *ton);
        f.lignes << r;
    }
    f.largeurs = {8.0, 14.0, 60.0};
    for (int i = 0; i < entetes.size(); ++i) {
        f.largeurs << double(std::max<qsizetype>(12, entetes[i].size() + 4));
        // The offset of 3 skips « Ligne », « Statut » and « Message ». Marking the file's columns
        // as text keeps values such as "007" intact when the report is corrected and imported
        // again.
        f.colonnes_texte.insert(3 + i);
    }
    return f;
}

QByteArray rapport_xlsx(const QStringList& entetes, const QList<LigneDuRapport>& lignes, const QString& titre) {
    return ecrire_xlsx({feuille_du_rapport(entetes, lignes, titre)});
}

}  // namespace tableur
