/*
 * Supplies the office's pupil, family, school, teacher and absence tables with their texts, rows,
 * cells and opening targets. A constructor hands its column titles and empty-list texts to the
 * skeleton, then calls monter(). On a load, aller_chercher reads the rows through the api layer,
 * emits reseau with their provenance and returns them with the subtitle; cellules and cible then
 * work row by row. The pupil table also keeps a class menu tied to the viewed school, refilled in
 * peupler before the rows are fetched. Schools and absences send neither search nor class.
 */
#include "ui/etablissement/listes_bureau.h"

#include "api/client.h"
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"

#include <QComboBox>

namespace ui::etablissement {

namespace ae = api::etablissement;

namespace {

// Stands in a cell whose value is missing, so that a gap in the record does not look like a
// drawing error.
const QString TIRET = QStringLiteral("\u2014");

QString ou_tiret(const QString& texte) { return texte.isEmpty() ? TIRET : texte; }

tableau::Cellule fort(const QString& texte) { return tableau::Cellule{.texte = texte, .fort = true}; }
// A telephone number keeps the width it needs: a number cut short is no number.
tableau::Cellule telephone(const QString& texte) { return tableau::Cellule{.texte = ou_tiret(texte), .fixe = true}; }
// The text arrives already formatted, so a dash or an amount with its currency symbol can sit in a
// number cell too.
tableau::Cellule nombre(const QString& texte) { return tableau::Cellule{.texte = texte, .nombre = true}; }
// A count of zero is shown as "0", not as a dash: zero classes is an answer, not a missing value.
tableau::Cellule compte(long long n) { return nombre(QString::number(n)); }

// The api layer returns QList while the skeleton takes std::vector; the elements are copied in the
// same order, and an empty list gives an empty vector.
template <typename T> std::vector<T> en_vecteur(const QList<T>& lignes) {
    return std::vector<T>(lignes.begin(), lignes.end());
}

// Takes several strings in a row, so the compiler cannot catch two that are swapped: the order is
// title, columns, empty text, empty text after a search, search hint, unit.
Reglages reglages_de(QString titre, QStringList colonnes, QString vide, QString vide_cherche, QString chercher,
                     QString unite, int etire) {
    Reglages r;
    r.titre = std::move(titre);
    r.colonnes = std::move(colonnes);
    r.vide = std::move(vide);
    // An empty argument leaves the text Reglages already holds; the schools and absences screens
    // rely on this by passing none.
    if (!vide_cherche.isEmpty()) r.vide_cherche = std::move(vide_cherche);
    r.chercher = std::move(chercher);
    r.unite = std::move(unite);
    r.etire = etire;
    return r;
}

}  // namespace

// Lets through two keys of the request and drops whatever else params() holds. With q = "ali" and
// no class the result is the single pair (q, ali); with neither key it is empty. An absent key is
// left out, not sent with an empty value.
api::enseignant::Parametres parametres(const ecran::Demande& demande) {
    const Json p = demande.params();
    api::enseignant::Parametres envoyes;
    for (const char* cle : {"q", "classe"})
        if (p.contains(cle)) envoyes.emplace_back(QString::fromLatin1(cle), valeurs::texte_de(p, cle));
    return envoyes;
}

// --- Pupils ------------------------------------------------------------------------------------

const Table& EcranScolarite::ETIQUETTES() {
    // Built once, on the first call, so the returned reference stays valid for the whole run. The
    // order within a row matters: cellules reads the label at position 0 and the tone at position
    // 1 of what follows the code.
    static const Table t = {{QStringLiteral("a_jour"), QStringLiteral("À jour"), QStringLiteral("ok")},
                            {QStringLiteral("partiel"), QStringLiteral("Partiel"), QStringLiteral("alerte")},
                            {QStringLiteral("impaye"), QStringLiteral("Impayé"), QStringLiteral("erreur")}};
    return t;
}

EcranScolarite::EcranScolarite(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                               cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_de(QStringLiteral("Élèves"),
                             {QStringLiteral("Nom"), QStringLiteral("Matricule"), QStringLiteral("Classe"),
                              QStringLiteral("Scolarité"), QStringLiteral("Reste à payer")},
                             QStringLiteral("Aucune inscription validée sur cette école."),
                             QStringLiteral("Aucun élève de ce nom dans l'école regardée."),
                             QStringLiteral("Nom, prénom ou matricule…"), QStringLiteral("inscrits"), 0),
                 client_, capacites_, cache_, parent) {
    // Called from this body and not left to the base constructor: while a base is being
    // constructed, virtual calls do not reach this class's overrides, fabriquer_filtre among them.
    monter();
}

QComboBox* EcranScolarite::fabriquer_filtre() {
    auto* menu = new QComboBox(this);
    menu->setObjectName(QStringLiteral("filtre_classe"));
    menu->setMinimumWidth(220);
    // Added before the signal is connected: the first item moves the index from -1 to 0, which
    // would otherwise ask for a load while the screen is still being built. Its empty data stands
    // for no class chosen.
    menu->addItem(TOUTES, QString());
    connect(menu, &QComboBox::currentIndexChanged, this, [this](int rang) { _sur_filtre(rang); });
    // Stays hidden until _remplir_classes has found at least one class to offer.
    menu->hide();
    return menu;
}

// The index is not needed, since the load builds its request anew; what counts is whether the
// change came from the user or from a refill.
void EcranScolarite::_sur_filtre(int) {
    if (!_remplissage) charger();
}

// Before the first fill classes_pour holds nothing, which differs from any school, so the class is
// cleared then too. If the menu was filled for school A and the view moves to B, the class of A is
// dropped here until the menu has been refilled for B.
ecran::Demande EcranScolarite::demande() const {
    ecran::Demande d = EcranTableau::demande();
    // A class belongs to the school it was chosen in: never sent with another school's scope.
    if (classes_pour != d.ecole) d.classe.clear();
    return d;
}

// The menu is brought in line with the school first, then the skeleton fetches the rows. The
// request d is passed on as it came: refilling the menu does not change it.
void EcranScolarite::peupler(const ecran::Demande& d) {
    _remplir_classes(d);
    EcranListe::peupler(d);
}

void EcranScolarite::_remplir_classes(const ecran::Demande& d) {
    // An unset classes_pour also differs from "", so the first call fills the menu even for the
    // whole scope. Later loads for the same school, such as a new search, stop here and cost no
    // extra read.
    if (classes_pour == d.ecole) return;
    // Stays empty without a client or after one of the two errors caught below, and an empty list
    // ends in a hidden menu. Any other exception leaves before the menu and classes_pour are
    // touched, so the next load tries again.
    QList<ae::ClasseBreve> classes;
    if (client) {
        try {
            classes = std::get<0>(ae::classes_etablissement(*client, cache));
        } catch (const HorsLigne&) {
        } catch (const ErreurApi&) {
            // An instance that does not serve the classes yet: the whole list, without a menu.
        }
    }
    // Clearing and refilling move the index, for example from 3 to -1 and then to 0, and each move
    // fires the signal. Without this flag _sur_filtre would start new loads from inside the one in
    // progress.
    _remplissage = true;
    filtre->clear();
    filtre->addItem(TOUTES, QString());
    for (const ae::ClasseBreve& c : classes) filtre->addItem(c.libelle(), c.identifiant);
    filtre->setCurrentIndex(0);
    _remplissage = false;
    // With no class the menu holds just the "all classes" entry, which offers no choice.
    filtre->setVisible(!classes.isEmpty());
    // Also after a failed read: it is tried again at the next change of school only.
    classes_pour = d.ecole;
}

// The total is passed on beside the number of rows received because the server may count more
// matches than it returns. A failed read is not caught here and goes up to the caller.
std::pair<std::vector<ae::EleveInscrit>, QString> EcranScolarite::aller_chercher(const ecran::Demande& d) {
    auto [lignes, total, provenance] = ae::eleves(*client, cache, parametres(d));
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    return {en_vecteur(lignes), compte_rendu(lignes.size(), total, d)};
}

std::vector<Valeur> EcranScolarite::cellules(const ae::EleveInscrit& l) const {
    // The fallback is an empty list, which is what the size test below detects. The code "partiel"
    // gives the label "Partiel" with the tone "alerte".
    const QStringList etiquette = choisir(ETIQUETTES(), l.statut, {});
    // An unknown status shows its code, without a badge.
    const tableau::Cellule scolarite = etiquette.size() >= 2
                                           ? tableau::Cellule{.texte = etiquette[0], .ton = etiquette[1]}
                                           : tableau::Cellule{.texte = l.statut};
    // A settled pupil gets a dash without a currency symbol, so the amounts still owed stand out
    // in the column.
    const QString reste = l.reste_a_payer == 0 ? TIRET : somme(l.reste_a_payer) + QLatin1Char(' ') + monnaie::symbole();
    return {fort(l.nom_complet), tableau::Cellule{.texte = l.matricule, .code = true}, l.classe, scolarite,
            nombre(reste)};
}

// The pair names the kind of record and the identifier of the one to open, the same form the other
// lists use.
Cible EcranScolarite::cible(const ae::EleveInscrit& l) const {
    return std::pair{QStringLiteral("eleves"), l.identifiant};
}

// --- Families ----------------------------------------------------------------------------------

EcranFamilles::EcranFamilles(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                             cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_de(QStringLiteral("Familles"),
                             {QStringLiteral("Tuteur"), QStringLiteral("Lien"), QStringLiteral("Téléphone"),
                              QStringLiteral("Quartier"), QStringLiteral("Enfants suivis ici")},
                             QStringLiteral("Aucun tuteur rattaché aux élèves de cette école."),
                             QStringLiteral("Aucun tuteur de ce nom au guichet de cette école."),
                             QStringLiteral("Nom du tuteur…"), QStringLiteral("tuteurs"), 4),
                 client_, capacites_, cache_, parent) {
    monter();
}

std::pair<std::vector<ae::Tuteur>, QString> EcranFamilles::aller_chercher(const ecran::Demande& d) {
    auto [lignes, total, provenance] = ae::parents(*client, cache, parametres(d));
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    return {en_vecteur(lignes), compte_rendu(lignes.size(), total, d)};
}

// Two children come out as "Awa ; Issa" in a single cell. A tutor without children gives an empty
// joined text, hence the dash.
std::vector<Valeur> EcranFamilles::cellules(const ae::Tuteur& l) const {
    return {fort(l.nom_complet), l.lien, telephone(l.telephone), ou_tiret(l.quartier),
            ou_tiret(l.enfants.join(QStringLiteral(" ; ")))};
}

Cible EcranFamilles::cible(const ae::Tuteur& l) const { return std::pair{QStringLiteral("parents"), l.identifiant}; }

// --- Schools -----------------------------------------------------------------------------------

EcranEcoles::EcranEcoles(api::client::ClientApi* client_, const capacites::Capacites* capacites_, cache::Cache* cache_,
                         QWidget* parent)
    : EcranListe(reglages_de(QStringLiteral("Écoles"),
                             {QStringLiteral("École"), QStringLiteral("Sigle"), QStringLiteral("Ville"),
                              QStringLiteral("Quartier"), QStringLiteral("Directeur"), QStringLiteral("Téléphone"),
                              QStringLiteral("Élèves"), QStringLiteral("Classes"), QStringLiteral("Enseignants")},
                             QStringLiteral("Aucune école dans votre périmètre."), QString(), QString(),
                             QStringLiteral("écoles"), 0),
                 client_, capacites_, cache_, parent) {
    monter();
}

// The request has no influence on what is read; it serves just to word the subtitle.
std::pair<std::vector<ae::EcoleDuPerimetre>, QString> EcranEcoles::aller_chercher(const ecran::Demande& d) {
    auto [lignes, total, provenance] = ae::ecoles(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    return {en_vecteur(lignes), compte_rendu(lignes.size(), total, d)};
}

// The order of the cells must follow the nine column titles given in the constructor, since
// nothing but position links them.
std::vector<Valeur> EcranEcoles::cellules(const ae::EcoleDuPerimetre& l) const {
    return {fort(l.nom),           tableau::Cellule{.texte = ou_tiret(l.sigle), .code = true},
            ou_tiret(l.ville),     ou_tiret(l.quartier),
            ou_tiret(l.directeur), telephone(l.telephone),
            compte(l.eleves),      compte(l.classes),
            compte(l.enseignants)};
}

Cible EcranEcoles::cible(const ae::EcoleDuPerimetre& l) const {
    return std::pair{QStringLiteral("ecoles"), l.identifiant};
}

// --- Teachers ----------------------------------------------------------------------------------

EcranEnseignants::EcranEnseignants(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                                   cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_de(QStringLiteral("Enseignants"),
                             {QStringLiteral("Nom"), QStringLiteral("Fonction"), QStringLiteral("Contrat"),
                              QStringLiteral("Téléphone"), QStringLiteral("Classes"), QStringLiteral("Matières")},
                             QStringLiteral("Aucun enseignant affecté à une classe de cette école."),
                             QStringLiteral("Aucun enseignant de ce nom dans l'école regardée."),
                             QStringLiteral("Nom de l'enseignant…"), QStringLiteral("enseignants"), 5),
                 client_, capacites_, cache_, parent) {
    monter();
}

std::pair<std::vector<ae::EnseignantDuPerimetre>, QString> EcranEnseignants::aller_chercher(const ecran::Demande& d) {
    auto [lignes, total, provenance] = ae::enseignants(*client, cache, parametres(d));
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    return {en_vecteur(lignes), compte_rendu(lignes.size(), total, d)};
}

// The contract falls back twice: the contract text first, the contract type when that is empty,
// and a dash when both are.
std::vector<Valeur> EcranEnseignants::cellules(const ae::EnseignantDuPerimetre& l) const {
    return {fort(l.nom_complet),    ou_tiret(l.fonction), ou_tiret(l.contrat.isEmpty() ? l.type_contrat : l.contrat),
            telephone(l.telephone), compte(l.classes),    ou_tiret(l.matieres)};
}

Cible EcranEnseignants::cible(const ae::EnseignantDuPerimetre& l) const {
    return std::pair{QStringLiteral("enseignants"), l.identifiant};
}

// --- Absences ----------------------------------------------------------------------------------

const Table& EcranAbsences::TONS() {
    // Holds tones without labels, because the label arrives with the row itself. An unjustified
    // and a refused absence share the same tone.
    static const Table t = {{QStringLiteral("justifiee"), QStringLiteral("ok")},
                            {QStringLiteral("en_attente"), QStringLiteral("alerte")},
                            {QStringLiteral("non_justifiee"), QStringLiteral("erreur")},
                            {QStringLiteral("refusee"), QStringLiteral("erreur")}};
    return t;
}

// Parts that count nothing are left out, except the total. With 12 absences all listed, 1
// justification to handle and 2 pieces of homework, the parts are "12 absences", "1 justificatif à
// traiter" and "2 devoirs à rendre".
QString resume_des_absences(const ae::VieScolaire& v) {
    // Both must be missing: without any absence but with homework due, the line is still written
    // and begins with "0 absences".
    if (v.lignes.isEmpty() && v.devoirs_a_rendre == 0) return {};
    QStringList parts{QString::number(v.total) + QStringLiteral(" absences")};
    if (v.a_traiter > 0)
        parts << QString::number(v.a_traiter) + QStringLiteral(" justificatif") +
                     (v.a_traiter > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" à traiter");
    if (v.devoirs_a_rendre > 0)
        parts << QString::number(v.devoirs_a_rendre) + QStringLiteral(" devoir") +
                     (v.devoirs_a_rendre > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" à rendre");
    // Tells the reader that the table is shorter than the count, and so appears just when rows
    // were left out.
    if (v.total > v.lignes.size())
        parts << QStringLiteral("les ") + QString::number(v.lignes.size()) +
                     QStringLiteral(" plus récentes sont affichées");
    return parts.join(ae::SEPARATEUR);
}

EcranAbsences::EcranAbsences(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                             cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_de(QStringLiteral("Absences & devoirs"),
                             {QStringLiteral("Élève"), QStringLiteral("Classe"), QStringLiteral("Date"),
                              QStringLiteral("Type"), QStringLiteral("Moment"), QStringLiteral("Heures"),
                              QStringLiteral("État")},
                             QStringLiteral("Aucune absence enregistrée sur cette école."), QString(), QString(),
                             QStringLiteral("lignes"), 0),
                 client_, capacites_, cache_, parent) {
    monter();
}

// Ignores the request, so this list is the same whatever is typed. With homework due but no
// absence, the rows are empty while the subtitle is not.
std::pair<std::vector<ae::Absence>, QString> EcranAbsences::aller_chercher(const ecran::Demande&) {
    auto [vie, provenance] = ae::absences(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    if (vie.lignes.isEmpty() && vie.devoirs_a_rendre == 0) return {{}, QString()};
    return {en_vecteur(vie.lignes), resume_des_absences(vie)};
}

std::vector<Valeur> EcranAbsences::cellules(const ae::Absence& l) const {
    // The tones list has one entry per code, read at position 0; the second default covers a
    // result without any entry.
    const QString ton = choisir(TONS(), l.statut, {TON_PAR_DEFAUT}).value(0, TON_PAR_DEFAUT);
    return {fort(l.eleve),
            l.classe,
            date_courte(l.date),
            l.type_libelle.isEmpty() ? l.type_absence : l.type_libelle,
            l.moment,
            nombre(l.heures != 0 ? QString::number(l.heures) + QStringLiteral(" h") : TIRET),
            tableau::Cellule{.texte = l.statut_libelle.isEmpty() ? l.statut : l.statut_libelle, .ton = ton}};
}

// The row itself does not give the pupil's identifier here, so it is looked up in the mirror's
// copy of the absence. Without a mirror, an identifier or a matching record the object stays
// empty, the pupil reads as "" and the target is the absence.
Cible EcranAbsences::cible(const ae::Absence& l) const {
    Json ligne = Json::object();
    if (miroir && !l.identifiant.isEmpty())
        ligne = miroir->lire(QStringLiteral("absences"), l.identifiant).value_or(Json::object());
    const QString eleve = valeurs::texte_ou_vide(ligne, "eleve");
    if (!eleve.isEmpty()) return std::pair{QStringLiteral("eleves"), eleve};
    return std::pair{QStringLiteral("absences"), l.identifiant};
}

}  // namespace ui::etablissement
