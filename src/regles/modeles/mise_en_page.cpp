/*
 * Holds the catalogues behind page layouts (formats, document types, fillable fields, block types
 * with their defaults), fills the {group.name} fields of a text and checks a layout given as JSON.
 * The catalogues are built once at static initialisation, top to bottom, and some are derived from
 * those above them, so their order matters. Filling and checking both find fields through
 * fin_de_champ, so they agree on what a field is. The checker reads loosely typed JSON through cle
 * and _nombre, which turn absent or odd values into null or a chosen default, and gathers messages
 * instead of throwing.
 */
#include "regles/modeles/mise_en_page.h"
#include "socle/litteral.h"

#include "socle/valeurs.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

namespace mise_en_page {

namespace {

using litteral::u;

QList<Code> codes(std::initializer_list<std::pair<const char*, const char*>> paires) {
    QList<Code> l;
    for (const auto& [code, libelle] : paires) l.append(Code{u(code), u(libelle)});
    return l;
}

// Takes pointers so that the braces at the call don't copy the lists; none may be null. The order
// of the groups is kept and duplicates are not removed.
QList<Code> joindre(std::initializer_list<const QList<Code>*> groupes) {
    QList<Code> l;
    for (const QList<Code>* g : groupes) l.append(*g);
    return l;
}

// Anything but a string is simply not a member. The type test must come first, because get_ref
// throws on a value of another type.
bool parmi(const QList<Code>& liste, const Json& valeur) {
    if (!valeur.is_string()) return false;
    const QString code = json::qstring(valeur.get_ref<const std::string&>());
    return std::any_of(liste.begin(), liste.end(), [&](const Code& c) { return c.code == code; });
}

bool parmi(const QStringList& liste, const Json& valeur) {
    return valeur.is_string() && liste.contains(json::qstring(valeur.get_ref<const std::string&>()));
}

// Reads a key without ever inserting or throwing: a missing key, or a value that is not an object,
// gives the shared static null. Calls can therefore be chained on doubtful input. The result is a
// reference into `objet`, so it must not outlive it.
const Json& cle(const Json& objet, const char* nom) {
    static const Json nul;
    if (!objet.is_object()) return nul;
    const auto it = objet.find(nom);
    return it == objet.end() ? nul : *it;
}

// Digits, capitals and accented letters are excluded, so {Eleve.nom} is left as ordinary text.
// Field codes in the catalogues below must keep to these characters.
bool lettre_de_champ(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('_'); }

// The end (one past the closing brace) of a field starting at `i`, or -1.
qsizetype fin_de_champ(const QString& t, qsizetype i) {
    // The caller must pass an `i` inside the text, since t[i] is read unchecked. For "{eleve.nom}"
    // at 0, the first scan stops on the dot at 6, the second on the brace at 10, and the result is
    // 11.
    if (t[i] != QLatin1Char('{')) return -1;
    qsizetype j = i + 1;
    const qsizetype groupe = j;
    while (j < t.size() && lettre_de_champ(t[j])) ++j;
    // Both halves need at least one letter, so "{.nom}" and "{eleve.}" are not fields. The size
    // test guards the read of t[j] when the text ends early.
    if (j == groupe || j >= t.size() || t[j] != QLatin1Char('.')) return -1;
    const qsizetype nom = ++j;
    while (j < t.size() && lettre_de_champ(t[j])) ++j;
    if (j == nom || j >= t.size() || t[j] != QLatin1Char('}')) return -1;
    return j + 1;
}

// Accepts exactly "#" and six hexadecimal digits in either case; the three-digit form such as #FFF
// is refused.
bool couleur_lisible(const QString& t) {
    if (t.size() != 7 || t[0] != QLatin1Char('#')) return false;
    for (qsizetype i = 1; i < 7; ++i) {
        const char16_t c = t[i].unicode();
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

bool chiffre(char c) { return c >= '0' && c <= '9'; }

// Digits separated by single underscores from `i`; the position after them (`i` when none).
std::size_t chiffres(const std::string& t, std::size_t i) {
    if (i >= t.size() || !chiffre(t[i])) return i;
    ++i;
    while (i < t.size()) {
        // An underscore counts only between two digits: "1_000" is read to its end, while "1__0"
        // and "1_" stop after the 1, which leaves the underscore for the caller to reject.
        if (chiffre(t[i]))
            ++i;
        else if (t[i] == '_' && i + 1 < t.size() && chiffre(t[i + 1]))
            i += 2;
        else
            break;
    }
    return i;
}

// Changes ASCII letters only, whatever the locale; the bytes of other UTF-8 characters pass
// through untouched.
std::string minuscules(std::string t) {
    for (char& c : t)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return t;
}

// A floating-point text as the server reads it; none when it does not read.
std::optional<double> lire_reel(const QString& brut) {
    const std::string t = json::utf8(valeurs::sans_blancs(brut));
    if (t.empty()) return std::nullopt;
    std::size_t i = 0;
    const bool negatif = t[0] == '-';
    if (t[0] == '-' || t[0] == '+') i = 1;
    // The sign is taken off first so that "-Infinity", "+inf" and "INF" all match the same
    // lower-case words.
    const std::string reste = minuscules(t.substr(i));
    if (reste == "inf" || reste == "infinity")
        return negatif ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (reste == "nan") return std::numeric_limits<double>::quiet_NaN();
    // Mantissa: digits [. [digits]] or . digits; then [e [sign] digits].
    const std::size_t entier_fin = chiffres(t, i);
    std::size_t j = entier_fin;
    std::size_t fraction_debut = j, fraction_fin = j;
    if (j < t.size() && t[j] == '.') {
        fraction_debut = j + 1;
        fraction_fin = chiffres(t, fraction_debut);
        j = fraction_fin;
    }
    // At least one digit is needed on one side of the point: "5." and ".5" go on, "." and "e5" are
    // refused.
    if (entier_fin == i && fraction_fin == fraction_debut) return std::nullopt;
    long long exposant = 0;
    if (j < t.size() && (t[j] == 'e' || t[j] == 'E')) {
        std::size_t k = j + 1;
        bool exposant_negatif = false;
        if (k < t.size() && (t[k] == '+' || t[k] == '-')) exposant_negatif = t[k++] == '-';
        const std::size_t fin = chiffres(t, k);
        if (fin == k) return std::nullopt;
        // Stops adding digits once the exponent reaches 100000, so a very long exponent cannot
        // overflow. The value only serves to choose between infinity and zero further down;
        // from_chars reads the exponent again from the text.
        for (std::size_t m = k; m < fin && exposant < 100000; ++m)
            if (chiffre(t[m])) exposant = exposant * 10 + (t[m] - '0');
        if (exposant_negatif) exposant = -exposant;
        j = fin;
    }
    // Leftover characters make the whole text unreadable: "12mm" gives no value rather than 12.
    if (j != t.size()) return std::nullopt;
    // from_chars accepts neither a leading "+" nor underscores, so the copy begins after the sign
    // and drops them: "+1_000.5" becomes "1000.5".
    std::string propre;
    for (std::size_t m = i; m < t.size(); ++m)
        if (t[m] != '_') propre.push_back(t[m]);
    double valeur = 0.0;
    const auto [fin, erreur] = std::from_chars(propre.data(), propre.data() + propre.size(), valeur);
    // from_chars reports the same error for too large and too small and leaves `valeur` unchanged,
    // so the side has to be worked out from the position of the first significant digit.
    if (erreur == std::errc::result_out_of_range) {
        // Too large gives an infinity, too small a zero, as a correctly rounded reader does.
        long long ordre = exposant;
        qsizetype avant = 0;
        // Leading zeros don't count. "1e400" has one digit before the point, so the order is 401,
        // above zero, and the result is an infinity.
        for (std::size_t m = i; m < entier_fin; ++m)
            if (chiffre(t[m]) && (avant > 0 || t[m] != '0')) ++avant;
        if (avant > 0) {
            ordre += avant;
        } else {
            // With nothing but zeros before the point, those right after it lower the order:
            // "0.001e-400" has two, giving -402 and so a zero.
            long long zeros = 0;
            std::size_t m = fraction_debut;
            while (m < fraction_fin && (t[m] == '0' || t[m] == '_')) {
                if (t[m] == '0') ++zeros;
                ++m;
            }
            ordre -= zeros;
        }
        valeur = ordre > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (erreur != std::errc() || fin != propre.data() + propre.size()) {
        return std::nullopt;
    }
    // The sign is put back last because the digits were parsed without it; it also applies to the
    // infinity or zero chosen above.
    return negatif ? -valeur : valeur;
}

QString entier_texte(long long n) { return QString::number(n); }

// The text of a value between « » in a message: absent and null as None.
QString cite(const Json& valeur) { return valeurs::texte(valeur); }

}  // namespace

// Widths and heights are in millimetres, width first; the landscape entries swap the two values.
// The codes are what a layout writes in its page format.
const QList<FormatPage> FORMATS_PAGE = {
    {u("a4_portrait"), u("A4 portrait"), 210.0, 297.0},           {u("a4_paysage"), u("A4 paysage"), 297.0, 210.0},
    {u("a5_portrait"), u("A5 portrait"), 148.0, 210.0},           {u("a5_paysage"), u("A5 paysage"), 210.0, 148.0},
    {u("carte"), u("Carte (format carte bancaire)"), 85.6, 54.0},
};

// Derived from FORMATS_PAGE, which must stay above it to be initialised first. A new format needs
// no change here.
const QMap<QString, Dimensions> DIMENSIONS = [] {
    QMap<QString, Dimensions> m;
    for (const FormatPage& f : FORMATS_PAGE) m.insert(f.code, Dimensions{f.largeur, f.hauteur});
    return m;
}();

// The third value is the code of one of FORMATS_PAGE. A type added here also needs an entry in
// CHAMPS, otherwise valider refuses it as unknown.
const QList<TypeDocument> TYPES = {
    {u("carte"), u("Carte scolaire"), u("carte")},
    {u("bulletin"), u("Bulletin de notes"), u("a4_portrait")},
    {u("certificat_scolarite"), u("Certificat de scolarité"), u("a4_portrait")},
    {u("attestation_reussite"), u("Attestation de réussite"), u("a4_portrait")},
    {u("certificat_radiation"), u("Certificat de radiation"), u("a4_portrait")},
};

const QMap<QString, QString> LIBELLES_TYPES = [] {
    QMap<QString, QString> m;
    for (const TypeDocument& t : TYPES) m.insert(t.code, t.libelle);
    return m;
}();

// Each code is the text written between braces, dot included, and is matched whole.
const QList<Code> ECOLE = codes({
    {"ecole.nom", "Nom de l'établissement"},
    {"ecole.sigle", "Sigle"},
    {"ecole.ville", "Ville"},
    {"ecole.adresse", "Adresse"},
    {"ecole.telephone", "Téléphone"},
    {"ecole.email", "E-mail"},
    {"ecole.directeur", "Nom du directeur"},
    {"ecole.numero_autorisation", "N° d'autorisation d'ouverture"},
    {"ecole.pays", "Pays"},
});

// A field may touch the word before it: "inscrit{eleve.e}" becomes "inscrite" when the value is
// "e".
const QList<Code> ELEVE = codes({
    {"eleve.nom", "Nom"},
    {"eleve.nom_majuscules", "NOM en majuscules"},
    {"eleve.prenom", "Prénom"},
    {"eleve.nom_complet", "Prénom et nom"},
    {"eleve.matricule", "Matricule"},
    {"eleve.sexe", "Sexe (M / F)"},
    {"eleve.ne", "« né » ou « née »"},
    {"eleve.il", "« Il » ou « Elle »"},
    {"eleve.e", "« e » au féminin, rien sinon (inscrit{eleve.e})"},
    {"eleve.date_naissance", "Date de naissance"},
    {"eleve.lieu_naissance", "Lieu de naissance"},
    {"eleve.nationalite", "Nationalité"},
    {"eleve.adresse", "Adresse"},
    {"eleve.tuteur", "Nom du tuteur"},
    {"eleve.tuteur_telephone", "Téléphone du tuteur"},
});

const QList<Code> SCOLARITE = codes({
    {"classe.nom", "Classe"},
    {"classe.niveau", "Niveau"},
    {"annee.libelle", "Année scolaire"},
});

// Given to the two certificates and the attestation only; on a card or a report these fields are
// reported as unknown.
const QList<Code> DOCUMENT = codes({
    {"document.titre", "Titre du document"},
    {"document.reference", "Numéro au registre"},
    {"document.date", "Délivré le"},
    {"document.mention", "Mention"},
    {"document.code_verification", "Code de vérification"},
    {"document.adresse_verification", "Adresse de vérification"},
    {"document.destination", "École d'accueil (exeat)"},
    {"document.motif", "Motif de sortie (exeat)"},
});

const QList<Code> BULLETIN = codes({
    {"periode.nom", "Période"},
    {"bulletin.moyenne", "Moyenne générale"},
    {"bulletin.bareme", "Barème (sur 20, sur 10…)"},
    {"bulletin.rang", "Rang"},
    {"bulletin.effectif", "Effectif de la classe"},
    {"bulletin.moyenne_classe", "Moyenne de la classe"},
    {"bulletin.appreciation", "Appréciation"},
    {"bulletin.decision", "Décision du conseil"},
    {"bulletin.absences", "Heures d'absence"},
    {"bulletin.professeur_principal", "Professeur principal"},
});

const QList<Code> DATE = codes({{"date.jour", "Date du jour"}});

// Fields allowed for each document type. Its keys are also the list of types that valider accepts,
// and the lists it joins must be defined above it.
const QMap<QString, QList<Code>> CHAMPS = [] {
    QMap<QString, QList<Code>> m;
    m.insert(u("carte"), joindre({&ECOLE, &ELEVE, &SCOLARITE, &DATE}));
    m.insert(u("bulletin"), joindre({&ECOLE, &ELEVE, &SCOLARITE, &BULLETIN, &DATE}));
    for (const char* t : {"certificat_scolarite", "attestation_reussite", "certificat_radiation"})
        m.insert(u(t), joindre({&ECOLE, &ELEVE, &SCOLARITE, &DOCUMENT, &DATE}));
    return m;
}();

const QList<Code> SOURCES_IMAGE = codes({
    {"logo", "Logo de l'établissement"},
    {"photo", "Photo de l'élève"},
    {"fichier", "Image du modèle (cachet, signature, en-tête…)"},
});

// valider compares these codes with literals, so renaming one here without changing it there would
// silently skip the checks of that block type.
const QList<Code> TYPES_BLOC = codes({
    {"texte", "Texte"},
    {"image", "Image"},
    {"qr", "QR code"},
    {"cadre", "Cadre"},
    {"ligne", "Ligne"},
    {"tableau_notes", "Tableau des notes"},
});

const QList<Code> COLONNES_NOTES = codes({
    {"matiere", "Matière"},
    {"enseignant", "Enseignant"},
    {"coefficient", "Coef."},
    {"moyenne", "Moyenne"},
    {"points", "Points"},
    {"rang", "Rang"},
    {"moyenne_classe", "Moy. classe"},
    {"appreciation", "Appréciation"},
});

const QStringList ALIGNEMENTS = {u("gauche"), u("centre"), u("droite"), u("justifie")};
const QStringList POLICES = {u("sans"), u("serif"), u("mono")};

// One object of starting values per code of TYPES_BLOC. valider does not read it: its own
// fallbacks for the text size (11.0) and the thickness (0.4) repeat these values and should change
// with them.
const Json DEFAUTS_BLOC = Json{
    {"texte", Json{{"contenu", "Texte"},
                   {"taille", 11.0},
                   {"gras", false},
                   {"italique", false},
                   {"souligne", false},
                   {"align", "gauche"},
                   {"couleur", "#1F2430"},
                   {"police", "sans"},
                   {"interligne", 1.3}}},
    {"image", Json{{"source", "logo"}, {"fichier", ""}, {"ajuster", true}}},
    {"qr", Json{{"contenu", "{document.adresse_verification}"}, {"couleur", "#000000"}}},
    {"cadre", Json{{"epaisseur", 0.4}, {"couleur", "#1F2430"}, {"fond", ""}, {"arrondi", 0.0}}},
    {"ligne", Json{{"epaisseur", 0.4}, {"couleur", "#1F2430"}}},
    {"tableau_notes", Json{{"taille", 9.0},
                           {"couleur", "#1F2430"},
                           {"entete_fond", "#E9EDF2"},
                           {"colonnes", Json::array({"matiere", "coefficient", "moyenne", "rang", "appreciation"})}}},
};

// An unknown type gives an empty list, as QMap::value does for a missing key.
QList<Code> champs_de(const QString& type_document) { return CHAMPS.value(type_document); }

// Lists fields in reading order, repeats included, without checking that they exist. A brace that
// opens no field is passed over by one character, so "{{eleve.nom}" still yields its field.
QStringList champs_du_texte(const QString& texte) {
    QStringList cles;
    for (qsizetype i = 0; i < texte.size();) {
        const qsizetype fin = fin_de_champ(texte, i);
        if (fin < 0) {
            ++i;
            continue;
        }
        // Drops both braces: for a field from 0 to 11, mid(1, 9) gives "eleve.nom".
        cles.append(texte.mid(i + 1, fin - i - 2));
        i = fin;
    }
    return cles;
}

QStringList champs_du_texte(const Json& texte) { return champs_du_texte(valeurs::texte_ou_vide(texte)); }

// Copies the plain stretches and replaces each field between them. In "M. {eleve.nom}." the field
// starts at 3 and ends at 14: "M. " is copied, then the value, then the final "." from 14.
// Inserted values are not scanned again, so braces inside them stay as they are.
QString remplir(const QString& texte, const Json& valeurs) {
    QString resultat;
    resultat.reserve(texte.size());
    qsizetype copie = 0;
    for (qsizetype i = 0; i < texte.size();) {
        const qsizetype fin = fin_de_champ(texte, i);
        if (fin < 0) {
            ++i;
            continue;
        }
        resultat.append(QStringView(texte).mid(copie, i - copie));
        const std::string cle_ = json::utf8(texte.mid(i + 1, fin - i - 2));
        // The values are looked up by the full dotted code as one flat key, not as nested objects.
        // The parameter hides the namespace of the same name, except before "::", where only the
        // namespace is considered.
        resultat.append(valeurs::texte_ou_vide(cle(valeurs, cle_.c_str())));
        i = copie = fin;
    }
    // Copies what follows the last field, or the whole text when there is none.
    resultat.append(QStringView(texte).mid(copie));
    return resultat;
}

QString remplir(const Json& texte, const Json& valeurs) { return remplir(valeurs::texte_ou_vide(texte), valeurs); }

// Booleans count as 1 or 0 and strings go through lire_reel, so "12.5" works like 12.5. Null,
// arrays, objects and unreadable strings give `defaut`, which lets the caller choose whether a
// missing value passes its test. A string may also yield an infinity or NaN.
double _nombre(const Json& valeur, double defaut) {
    if (valeur.is_boolean()) return valeur.get<bool>() ? 1.0 : 0.0;
    if (valeur.is_number()) return valeur.get<double>();
    if (valeur.is_string()) {
        if (const auto lu = lire_reel(json::qstring(valeur.get_ref<const std::string&>()))) return *lu;
    }
    return defaut;
}

QString court(double valeur) {
    char tampon[64];
    const auto [fin, erreur] = std::to_chars(tampon, tampon + sizeof tampon, valeur);
    if (erreur != std::errc()) return {};
    return QString::fromLatin1(tampon, fin - tampon);
}

// Returns the messages to show, an empty list meaning that no check failed. An unknown type, a
// layout that is not an object or an unknown format ends the work at once, since later checks
// depend on them; other problems accumulate.
QStringList valider(const Json& mise_en_page, const QString& type_document) {
    if (!CHAMPS.contains(type_document)) return {u("Type de document inconnu : « ") + type_document + u(" ».")};
    if (!mise_en_page.is_object()) return {u("La mise en page doit être un objet.")};
    static const Json vide = Json::object();
    const Json& brute = cle(mise_en_page, "page");
    const Json& page = brute.is_object() && !brute.empty() ? brute : vide;
    const Json& format = cle(page, "format");
    if (!format.is_string() || !DIMENSIONS.contains(json::qstring(format.get_ref<const std::string&>())))
        return {u("Format de page inconnu : « ") + cite(format) + u(" ».")};
    const Dimensions d = DIMENSIONS.value(json::qstring(format.get_ref<const std::string&>()));
    QStringList messages;
    const double marge = _nombre(cle(page, "marge"), 0.0);
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    // The limit is a third of the shorter side: 70 mm for A4, 18 mm for the card.
    if (!(0.0 <= marge && marge <= std::min(d.largeur, d.hauteur) / 3.0))
        messages.append(u("Marge impossible pour ce format."));
    const Json& blocs = cle(mise_en_page, "blocs");
    if (!blocs.is_array()) {
        messages.append(u("La liste des blocs manque."));
        return messages;
    }
    // Too many blocks adds a message but does not stop the loop, so each block is still checked.
    if (blocs.size() > static_cast<std::size_t>(MAX_BLOCS))
        messages.append(u("Plus de ") + entier_texte(MAX_BLOCS) + u(" blocs : simplifiez le modèle."));
    const QList<Code> permis = champs_de(type_document);
    const auto permis_ = [&](const QString& k) {
        return std::any_of(permis.begin(), permis.end(), [&](const Code& c) { return c.code == k; });
    };
    const QString sortie = u(" : sort de la page (") + court(d.largeur) + u(" × ") + court(d.hauteur) + u(" mm).");
    long long n = 0;
    for (const Json& bloc : blocs) {
        // Counted from 1 and before any `continue`, so the number in a message matches the block's
        // place in the list even after unreadable ones.
        ++n;
        const QString numero = u("Bloc ") + entier_texte(n);
        if (!bloc.is_object()) {
            messages.append(numero + u(" : illisible."));
            continue;
        }
        const Json& type = cle(bloc, "type");
        // Passing this test also proves that the type is a string, which the get_ref below relies
        // on.
        if (!parmi(TYPES_BLOC, type)) {
            messages.append(numero + u(" : type inconnu « ") + cite(type) + u(" »."));
            continue;
        }
        const QString k = json::qstring(type.get_ref<const std::string&>());
        QString libelle;
        for (const Code& c : TYPES_BLOC)
            if (c.code == k) libelle = c.libelle;
        const QString nom = numero + u(" (") + libelle + u(")");
        if (k == u("tableau_notes") && type_document != u("bulletin"))
            messages.append(nom + u(" : le tableau des notes n'existe que sur un bulletin."));
        // The fallbacks are chosen to fail: a missing x or y becomes -1 and falls outside the
        // page, and a missing width or height becomes 0 and is refused for all but lines.
        const double x = _nombre(cle(bloc, "x"), -1.0);
        const double y = _nombre(cle(bloc, "y"), -1.0);
        const double l = _nombre(cle(bloc, "l"), 0.0);
        const double h = _nombre(cle(bloc, "h"), 0.0);
        if (k != u("ligne") && (l <= 0.0 || h <= 0.0))
            messages.append(nom + u(" : largeur et hauteur doivent être positives."));
        // A negative size counts as 0 here, so it cannot pull the far edge back inside the page.
        // The 0.01 mm of tolerance lets small rounding differences through: on A4 portrait, x 200
        // with width 10.005 is accepted.
        if (x < 0.0 || y < 0.0 || x + std::max(l, 0.0) > d.largeur + 0.01 || y + std::max(h, 0.0) > d.hauteur + 0.01)
            messages.append(nom + sortie);
        // The three keys are tested on every block whatever its type, and one message is added per
        // bad colour.
        for (const char* k_couleur : {"couleur", "fond", "entete_fond"}) {
            const Json& v = cle(bloc, k_couleur);
            if (!valeurs::vide(v) && !couleur_lisible(valeurs::texte(v)))
                messages.append(nom + u(" : couleur « ") + cite(v) + u(" » illisible (#RRVVBB)."));
        }
        if (k == u("texte") || k == u("qr")) {
            const QString contenu = valeurs::texte_ou_vide(cle(bloc, "contenu"));
            if (valeurs::longueur(contenu) > MAX_TEXTE)
                messages.append(nom + u(" : texte trop long (") + entier_texte(MAX_TEXTE) + u(" signes au plus)."));
            // Unknown fields are gathered into a single message per block. Text in braces that
            // lacks the field form, such as "{Nom}", is plain text and is not reported.
            QStringList inconnus;
            for (const QString& c : champs_du_texte(contenu))
                if (!permis_(c)) inconnus.append(u("{") + c + u("}"));
            if (!inconnus.isEmpty()) {
                const QString s = inconnus.size() > 1 ? u("s") : QString();
                messages.append(nom + u(" : champ") + s + u(" inconnu") + s + u(" pour ce document : ") +
                                inconnus.join(u(", ")) + u("."));
            }
        }
        if (k == u("texte")) {
            const double taille = _nombre(cle(bloc, "taille"), 11.0);
            if (!(TAILLE_MIN <= taille && taille <= TAILLE_MAX))
                messages.append(nom + u(" : taille de police entre ") + court(TAILLE_MIN) + u(" et ") +
                                court(TAILLE_MAX) + u(" points."));
            // An absent key is accepted, but one present with null or another non-string value is
            // reported, because parmi refuses it.
            if (bloc.contains("align") && !parmi(ALIGNEMENTS, cle(bloc, "align")))
                messages.append(nom + u(" : alignement inconnu."));
            if (bloc.contains("police") && !parmi(POLICES, cle(bloc, "police")))
                messages.append(nom + u(" : police inconnue."));
        }
        if (k == u("image")) {
            const Json& source = cle(bloc, "source");
            if (!parmi(SOURCES_IMAGE, source)) messages.append(nom + u(" : source d'image inconnue."));
            // Comparing JSON values needs no type test: a source that is not a string is just
            // unequal.
            if (source == Json("fichier") && valeurs::vide(cle(bloc, "fichier")))
                messages.append(nom + u(" : choisissez l'image."));
        }
        if (k == u("cadre") || k == u("ligne")) {
            const double epaisseur = _nombre(cle(bloc, "epaisseur"), 0.4);
            // Zero is excluded and the maximum is allowed; as with the margin, the negated form
            // also refuses NaN.
            if (!(0.0 < epaisseur && epaisseur <= EPAISSEUR_MAX))
                messages.append(nom + u(" : épaisseur entre 0 et ") + court(EPAISSEUR_MAX) + u(" mm."));
        }
        if (k == u("tableau_notes")) {
            const Json& colonnes = cle(bloc, "colonnes");
            // The emptiness test is needed because all_of is true on an empty array. One unknown
            // or non-string column is enough to refuse the whole list.
            const bool lisibles =
                colonnes.is_array() && !colonnes.empty() &&
                std::all_of(colonnes.begin(), colonnes.end(), [](const Json& c) { return parmi(COLONNES_NOTES, c); });
            if (!lisibles) messages.append(nom + u(" : colonnes inconnues ou absentes."));
        }
    }
    return messages;
}

}  // namespace mise_en_page
