/*
 * Drives the dialog that changes one lesson on one day, adds a lesson outside the weekly pattern,
 * or replaces a weekly slot from a given Monday on. The page's constructor loads slots, changes
 * and teachers from the local mirror, then shows either the change already made, with a way to
 * withdraw it, or one panel per scenario. A field that bears on the timetable calls actualiser,
 * which rebuilds the target lesson, the list of conflicts and the preview; saving runs it again
 * and stops while a conflict remains. Writes go through Ecriture, which sends or queues a gesture,
 * brings the mirror up to date and counts what was postponed, so that _finir can tell the user.
 */
#include "ui/changement.h"

#include "annees.h"
#include "api/client.h"
#include "api/envoi.h"
#include "attente.h"
#include "erreurs.h"
#include "miroir.h"
#include "occurrences.h"
#include "ui/creneau.h"
#include "ui/occupation.h"
#include "ui/ressource.h"
#include "ui/selecteur.h"
#include "ui/widgets.h"
#include "valeurs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTimeEdit>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>

#ifndef MIREVO_METATYPE_JSON
#define MIREVO_METATYPE_JSON
// Lets a Json travel inside a QVariant: the exchange list stores whole occurrences as item data
// with QVariant::fromValue and _autre_de_l_echange takes them back with value<Json>(). The guard
// macro keeps the declaration from appearing twice in one translation unit, where a second
// specialisation for the same type would not compile.
Q_DECLARE_METATYPE(Json)
#endif

namespace emploi_souple {

namespace {

const QString SEPARATEUR = QStringLiteral(" · ");
// The constructor and PageChangement::retirer spell this resource name out themselves. All the
// spellings must stay equal, or the page would read and withdraw rows from another table than the
// one it writes to.
const QString CHANGEMENTS_EDT = QStringLiteral("changements-edt");
const QString TIRET = QStringLiteral("–");

// A random UUID without its braces. It serves as the id of a record created here, known before any
// answer comes, and as the `groupe` that ties together the two rows of a move or an exchange.
QString nouvel_identifiant() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// "lundi" gives "Lundi"; the rest in lower case.
QString capitaliser(const QString& texte) {
    if (texte.isEmpty()) return texte;
    return texte.left(1).toUpper() + texte.mid(1).toLower();
}

// Every member of `dessous`, then every member of `dessus` over them.
Json superposer(const Json& dessous, const Json& dessus) {
    // A value that is not an object counts as empty on either side. The merge goes one level deep
    // and a null on top still wins: {"salle": "A", "motif": "x"} under {"salle": null} gives
    // {"salle": null, "motif": "x"}.
    Json resultat = dessous.is_object() ? dessous : Json::object();
    if (dessus.is_object())
        for (const auto& [cle, valeur] : dessus.items()) resultat[cle] = valeur;
    return resultat;
}

// Tells whether an answer can stand in the mirror as the record itself: an object with a non-empty
// id. creer and modifier treat a sent gesture whose answer fails this test like a postponed one,
// and keep their own local row.
bool est_un_enregistrement(const std::optional<Json>& charge) {
    return charge && charge->is_object() && !valeurs::texte_ou_vide(*charge, "id").isEmpty();
}

// A style sheet rule that selects on a dynamic property is not evaluated again when the property
// changes. Taking the style off and putting it back makes the new `role` show; choisir needs this
// for its buttons.
void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

} // namespace

// ---- the writer ----

Ecriture::Ecriture(api::client::ClientApi& client_, attente::FileDattente& file_, miroir::Miroir& miroir_)
    : client(client_), file(file_), miroir(miroir_) {}

// Builds the display names that go with the ids and codes of a body, for a row that is kept here
// without an answer from the server. Without them the views, which read members such as classe_nom
// or matiere_nom, would have only ids to show. A member that is absent or empty in the body yields
// no label.
Json Ecriture::_libelles(const Json& corps) {
    Json libelles = Json::object();
    struct Nom {
        const char* cle;
        const char* ressource;
        const char* champ;
        const char* affichage;
    };
    // Columns: the member of the body that holds an id, the mirror table to look it up in, the
    // field of that table holding the name, and the label member to write. A teacher's name comes
    // from nom_complet, unlike the other two.
    static const Nom NOMS[] = {{"classe", "classes", "nom", "classe_nom"},
                               {"matiere", "matieres", "nom", "matiere_nom"},
                               {"enseignant", "enseignants", "nom_complet", "enseignant_nom"}};
    for (const Nom& n : NOMS) {
        const QString id = valeurs::texte_ou_vide(corps, n.cle);
        if (id.isEmpty()) continue;
        const std::optional<Json> ligne = miroir.lire(QString::fromLatin1(n.ressource), id);
        // An id the mirror does not know gets an empty name rather than none. Laid over an older
        // row, that empty name covers the previous one, so a new id is not shown under the name of
        // the old.
        libelles[n.affichage] = json::utf8(ligne ? valeurs::texte_ou_vide(*ligne, n.champ) : QString());
    }
    if (const QString nature = valeurs::texte_ou_vide(corps, "nature"); !nature.isEmpty())
        libelles["nature_libelle"] = json::utf8(libelle(NATURES(), nature));
    if (const QString code = valeurs::texte_ou_vide(corps, "scenario"); !code.isEmpty())
        libelles["scenario_libelle"] = json::utf8(libelle(SCENARIOS(), code));
    if (const QString j = valeurs::texte_ou_vide(corps, "jour"); !j.isEmpty())
        libelles["jour_libelle"] = json::utf8(capitaliser(j));
    if (const QString id = valeurs::texte_ou_vide(corps, "creneau"); !id.isEmpty()) {
        const std::optional<Json> c = miroir.lire(QStringLiteral("creneaux"), id);
        // A slot unknown to the mirror gives no label at all. Otherwise the text is the
        // capitalised day, the two hours joined by the dash, the separator and the subject: a slot
        // on "lundi" without a subject name starts with "Lundi" and ends with "Cours".
        if (c && c->is_object() && !c->empty()) {
            QString matiere = valeurs::texte_ou_vide(*c, "matiere_nom");
            if (matiere.isEmpty()) matiere = QStringLiteral("Cours");
            libelles["creneau_libelle"] =
                json::utf8(capitaliser(valeurs::texte_ou_vide(*c, "jour")) + QLatin1Char(' ') +
                           occurrences::hhmm(valeurs::champ(*c, "heure_debut")) + TIRET +
                           occurrences::hhmm(valeurs::champ(*c, "heure_fin")) + SEPARATEUR + matiere);
        }
    }
    return libelles;
}

// Creates a record under an id chosen here, so that the row can be shown, referred to and
// withdrawn before the server has answered. When the answer is a full record, that one enters the
// mirror and is returned; otherwise the body, its labels and the `_local` mark do. An ErreurApi
// from the sending passes to the caller before the mirror is touched.
Json Ecriture::creer(const QString& ressource, const Json& corps, const QString& libelle_) {
    const QString id = nouvel_identifiant();
    Json envoi = corps.is_object() ? corps : Json::object();
    // The same id is the record's own, its client reference, the gesture's identifier and the
    // gesture's object. The mirror row of a postponed creation therefore already bears the id that
    // was put in the request.
    envoi["id"] = json::utf8(id);
    envoi["reference_client"] = json::utf8(id);
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("POST");
    g.url = PREFIXE + ressource + QLatin1Char('/');
    g.corps = envoi;
    g.identifiant = id;
    g.ressource = ressource;
    g.objet = id;
    g.creation = true;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (resultat.envoye && est_un_enregistrement(resultat.charge)) {
        miroir.poser(ressource, std::vector<Json>{*resultat.charge});
        return *resultat.charge;
    }
    // Reached when the gesture was not sent, or was sent without a usable record in return. _finir
    // tests this counter to decide which message closes the page.
    ++differes;
    Json ligne = superposer(envoi, _libelles(envoi));
    ligne["_local"] = true;
    miroir.poser(ressource, std::vector<Json>{ligne}, true);
    return ligne;
}

// Sends a partial change of one record. It reads the mirror first, for two uses: the `updated_at`
// that goes along with the request, and the full row on which the change is laid when no record
// comes back. A record missing from the mirror is handled as an empty object.
void Ecriture::modifier(const QString& ressource, const QString& identifiant, const Json& corps,
                        const QString& libelle_) {
    const std::optional<Json> lu = miroir.lire(ressource, identifiant);
    const Json existante = lu && lu->is_object() ? *lu : Json::object();
    Json envoi = corps.is_object() ? corps : Json::object();
    const QString version = valeurs::texte_ou_vide(existante, "updated_at");
    // The version on which this change is based, taken from the mirror; an explicit null when the
    // mirror has no row or the row has no `updated_at`.
    envoi["si_inchange_depuis"] = version.isEmpty() ? Json() : Json(json::utf8(version));
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("PATCH");
    g.url = PREFIXE + ressource + QLatin1Char('/') + identifiant + QLatin1Char('/');
    g.corps = envoi;
    g.identifiant = identifiant;
    g.ressource = ressource;
    g.objet = identifiant;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (resultat.envoye && est_un_enregistrement(resultat.charge)) {
        miroir.poser(ressource, std::vector<Json>{*resultat.charge});
        return;
    }
    ++differes;
    // This member belongs to the request alone. Left in, it would be merged into the mirror row
    // below as if it were a field of the record.
    envoi.erase("si_inchange_depuis");
    // The order of the layers matters: the known row at the bottom keeps the fields that were not
    // sent, the sent fields come over it, and the labels come last so that a new subject id, for
    // instance, brings its new matiere_nom.
    Json ligne = superposer(superposer(existante, envoi), _libelles(envoi));
    // Set after the merge, because neither layer is sure to hold it: the mirror may not have had
    // the row, and the body of a change does not need an id.
    ligne["id"] = json::utf8(identifiant);
    ligne["_local"] = true;
    miroir.poser(ressource, std::vector<Json>{ligne}, true);
}

// Withdraws a record, at once or through the queue. Any body the answer may hold is ignored: only
// whether the gesture was sent counts here.
void Ecriture::retirer(const QString& ressource, const QString& identifiant, const QString& libelle_) {
    api::envoi::Geste g;
    g.libelle = libelle_;
    g.methode = QStringLiteral("DELETE");
    g.url = PREFIXE + ressource + QLatin1Char('/') + identifiant + QLatin1Char('/');
    g.corps = Json::object();
    // The prefix keeps the withdrawal's identifier apart from that of a creation or a change of
    // the same record, which use the bare id. `objet` still carries the bare id, so the gesture
    // names its record all the same.
    g.identifiant = QStringLiteral("suppr:") + identifiant;
    g.ressource = ressource;
    g.objet = identifiant;
    const api::envoi::Resultat resultat = api::envoi::poser(client, file, g);
    if (!resultat.envoye) ++differes;
    // Done for a sent and for a postponed withdrawal alike, so the row leaves the views at once.
    // When the sending throws, this line is not reached and the row stays.
    miroir.retirer(ressource, {identifiant});
}

// ---- the page: opening ----

namespace {

QString sous_titre_du_cours(const Json& o) {
    QStringList morceaux;
    QString matiere = valeurs::texte_ou_vide(o, "matiere_nom");
    morceaux << (matiere.isEmpty() ? QStringLiteral("Cours") : matiere);
    morceaux << valeurs::texte_ou_vide(o, "classe_nom");
    // This piece holds at least the dash, so the clean-up below does not remove it even when
    // neither hour can be read.
    morceaux << occurrences::hhmm(valeurs::champ(o, "heure_debut")) + TIRET +
                    occurrences::hhmm(valeurs::champ(o, "heure_fin"));
    morceaux << valeurs::texte_ou_vide(o, "enseignant_nom");
    morceaux << valeurs::texte_ou_vide(o, "salle");
    // A null QString compares equal to an empty one, so this drops each missing name or room and
    // the join leaves no doubled separator. With no teacher and no room, the subtitle is just
    // subject, class and hours.
    morceaux.removeAll(QString());
    return morceaux.join(SEPARATEUR);
}

// Picks the day in order of trust in the source: the date of the lesson, then the day handed over
// by the caller if it is valid, then today. A date that cannot be read falls through to the next
// choice instead of leaving the page without a day.
QDate jour_de_la_page(const Json& occurrence, const std::optional<QDate>& jour) {
    if (!occurrence.is_null())
        if (const auto d = occurrences::jour_de(valeurs::champ(occurrence, "date"))) return *d;
    if (jour && jour->isValid()) return *jour;
    return QDate::currentDate();
}

QString titre_de_la_page(const Json& occurrence, const QDate& jour) {
    return (occurrence.is_object() ? QStringLiteral("Changer ce cours le ") : QStringLiteral("Ajouter un cours le ")) +
           date_longue(jour);
}

} // namespace

// The base class is initialised before any member, so the title and subtitle are worked out from
// the parameters and not from `jour` or `occurrence`. The member `occurrence` is then reduced to
// an object or null: is_object() is the test used in the rest of the page to tell a change from an
// addition.
PageChangement::PageChangement(const Contexte& contexte, const Json& occurrence_, const std::optional<QDate>& jour_,
                               const QString& heure, const QString& classe_, QWidget* parent)
    : modale::Page(titre_de_la_page(occurrence_, jour_de_la_page(occurrence_, jour_)),
                   occurrence_.is_object()
                       ? sous_titre_du_cours(occurrence_)
                       : QStringLiteral("Un cours hors de la semaine type : un rattrapage, une séance de plus."),
                   parent, 1000),
      ecran(contexte), miroir(contexte.miroir), occurrence(occurrence_.is_object() ? occurrence_ : Json()) {
    jour = jour_de_la_page(occurrence, jour_);
    // The lesson's own class comes first; the class passed by the caller serves an addition, or a
    // lesson that names none.
    classe = occurrence.is_object() ? valeurs::texte_ou_vide(occurrence, "classe") : QString();
    if (classe.isEmpty()) classe = classe_;
    // `creneau` stays empty without a mirror, without a weekly slot on the lesson, or when the
    // mirror does not know the slot. The page then offers neither the "a_partir" scenario nor the
    // button to the weekly slot.
    if (occurrence.is_object() && miroir)
        if (const QString id = valeurs::texte_ou_vide(occurrence, "creneau"); !id.isEmpty())
            creneau = miroir->lire(QStringLiteral("creneaux"), id);
    _heure_ajout = heure.isEmpty() ? QStringLiteral("08:00") : heure;

    std::optional<Json> ligne_classe;
    if (!classe.isEmpty() && miroir) ligne_classe = miroir->lire(QStringLiteral("classes"), classe);
    // The school is looked for in the class row, then in the lesson, then in the client. It must
    // be settled, like the years below, before the lists are read, since both are handed to
    // `lister`.
    if (ligne_classe) ecole = valeurs::texte_ou_vide(*ligne_classe, "ecole");
    if (ecole.isEmpty() && occurrence.is_object()) ecole = valeurs::texte_ou_vide(occurrence, "ecole");
    if (ecole.isEmpty() && ecran.client) ecole = ecran.client->ecole;
    // The school year of the class goes before the client's years, so that a lesson is compared
    // with the slots of its own year. Without a year on the class and without a client,
    // `annees_du_cours` stays unset and an empty list is passed on.
    if (ligne_classe && !valeurs::texte_ou_vide(*ligne_classe, "annee_scolaire").isEmpty())
        annees_du_cours = QStringList{valeurs::texte_ou_vide(*ligne_classe, "annee_scolaire")};
    else if (ecran.client)
        annees_du_cours = annees::ids(*ecran.client);
    const QStringList annees = annees_du_cours.value_or(QStringList());

    if (miroir) {
        // The slots of the whole school are loaded, not just those of this class: a teacher or a
        // room may be taken by another class at the same hour, and both the conflict check and the
        // preview must see it.
        creneaux_ecole = miroir->lister(QStringLiteral("creneaux"), ecole, Json(), {}, std::nullopt, annees);
        // The changes are listed below without school or year, so they are sorted out by class.
        // The set joins the classes that own a loaded slot with those listed for the school: a
        // class without any slot yet can still have added lessons.
        QSet<QString> classes;
        for (const Json& c : creneaux_ecole) classes.insert(valeurs::texte_ou_vide(c, "classe"));
        for (const Json& c : miroir->lister(QStringLiteral("classes"), ecole, Json(), {}, std::nullopt, annees))
            classes.insert(valeurs::texte_ou_vide(c, "id"));
        for (Json& c : miroir->lister(QStringLiteral("changements-edt")))
            if (classes.contains(valeurs::texte_ou_vide(c, "classe"))) changements_ecole.push_back(std::move(c));
        enseignants = miroir->lister(QStringLiteral("enseignants"), ecole, Json(), QStringLiteral("nom_complet"),
                                     std::nullopt, annees);
    }

    // A lesson bears one change per day. If it has one already, the page only shows it and offers
    // to withdraw it; the scenarios are built for a lesson as planned, or for an addition.
    const Json& changement = valeurs::champ(occurrence, "changement");
    if (occurrence.is_object() && changement.is_object() && !changement.empty())
        _montrer_le_changement(changement);
    else
        _construire_les_scenarios(!occurrence.is_object());
}

// Finds the rows that were written by the same gesture. A lesson moved from Monday to Thursday has
// two, a cancelled one and an added one with the same `groupe`, and both come back whichever was
// opened. Without a group, or when no loaded row bears it, the result is the change itself, so it
// is never empty.
std::vector<Json> PageChangement::_groupe_de(const Json& changement) const {
    const QString groupe = valeurs::texte_ou_vide(changement, "groupe");
    if (groupe.isEmpty()) return {changement};
    std::vector<Json> lignes;
    for (const Json& c : changements_ecole)
        if (valeurs::texte_ou_vide(c, "groupe") == groupe) lignes.push_back(c);
    if (lignes.empty()) return {changement};
    return lignes;
}

// Read-only view of a change. `scenario` is left empty and `conflits_texte` is not created here,
// which has two effects: actualiser returns at once, and _aide_du_jour shows the day without a
// proposed lesson.
void PageChangement::_montrer_le_changement(const Json& changement) {
    auto [cadre, disposition] = _cadre(QStringLiteral("Ce cours est déjà changé ce jour-là"));
    QString phrase = occurrences::description(occurrence);
    if (phrase.isEmpty()) phrase = QStringLiteral("Changement");
    auto* quoi = new QLabel(phrase, cadre);
    quoi->setWordWrap(true);
    disposition->addWidget(quoi);

    // Kept in a member because the withdraw button uses it later: its click hands over the whole
    // group, so that a pair is not split.
    groupe_montre = _groupe_de(changement);
    QStringList details;
    // The label stored in the row is preferred; the table of scenarios gives one from the code
    // when the row has none. If neither yields a text, the empty piece is removed before the join.
    QString scenario_ = valeurs::texte_ou_vide(changement, "scenario_libelle");
    if (scenario_.isEmpty()) scenario_ = libelle(SCENARIOS(), valeurs::texte_ou_vide(changement, "scenario"));
    details << scenario_;
    if (const QString motif = valeurs::texte_ou_vide(changement, "motif"); !motif.isEmpty())
        details << QStringLiteral("motif : ") + motif;
    // Comparing with a Json true, instead of converting to bool, lets a missing member or one of
    // another type simply count as not local.
    if (valeurs::champ(changement, "_local") == Json(true)) details << QStringLiteral("gardé sur ce poste, à envoyer");
    if (groupe_montre.size() > 1)
        details << QString::number(groupe_montre.size()) + QStringLiteral(" lignes liées (retirées ensemble)");
    details.removeAll(QString());
    auto* detail = new QLabel(details.join(SEPARATEUR), cadre);
    detail->setProperty("role", QStringLiteral("discret"));
    detail->setWordWrap(true);
    disposition->addWidget(detail);
    auto* regle = new QLabel(QStringLiteral("Un seul changement par cours et par jour : pour le changer autrement, "
                                            "retirez d'abord celui-ci — le cours revient tel que la semaine le "
                                            "prévoit."),
                             cadre);
    regle->setProperty("role", QStringLiteral("discret"));
    regle->setWordWrap(true);
    disposition->addWidget(regle);
    corps->addWidget(cadre);

    apercu = new ApercuOccupation(this);
    corps->addWidget(apercu);
    corps->addStretch(1);
    _aide_du_jour(jour, occurrence);

    QPushButton* fermer = bouton(QStringLiteral("Fermer"));
    connect(fermer, &QPushButton::clicked, this, [this] { reject(); });
    bouton_retirer = bouton(QStringLiteral("Retirer ce changement"), QStringLiteral("danger"));
    connect(bouton_retirer, &QPushButton::clicked, this, [this] { retirer(groupe_montre); });
    _bouton_creneau();
}

// Withdraws the given rows, after a question unless `demander` is false. The question is asked
// first and a refusal leaves without a word; the client, queue and mirror are tested next because
// Ecriture takes them as references. When the server refuses a row, the reason is shown and the
// page stays open.
void PageChangement::retirer(const std::vector<Json>& lignes, bool demander) {
    if (demander) {
        const QString question =
            QStringLiteral("Le cours reviendra tel que la semaine type le prévoit") +
            (lignes.size() > 1 ? QStringLiteral(" — et les autres lignes du même geste avec lui.") : QStringLiteral("."));
        if (!modale::confirmer(this, QStringLiteral("Retirer ce changement ?"), question, QStringLiteral("Retirer")))
            return;
    }
    if (!ecran.client || !ecran.file || !miroir) {
        dire(QStringLiteral("Ce poste n'a pas de file d'envoi : rien n'a été retiré."));
        return;
    }
    // One writer serves the whole gesture, because its `differes` counter adds up over the rows: a
    // single postponed row is enough for _finir to announce the offline message.
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    for (const Json& ligne : lignes) {
        try {
            ecriture.retirer(QStringLiteral("changements-edt"), valeurs::texte_ou_vide(ligne, "id"), LIBELLE_RETRAIT);
        } catch (const ErreurApi& erreur) {
            dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(erreur), QStringLiteral("erreur"));
            return;
        }
    }
    _finir(QStringLiteral("Changement retiré."), ecriture);
}

// Common end of each successful gesture. The signal goes out before accept(), so whoever listens
// learns the result before the dialog closes; if any write was postponed, the offline sentence
// takes the place of the usual message.
void PageChangement::_finir(const QString& message, const Ecriture& ecriture) {
    const bool differe = ecriture.differes != 0;
    Q_EMIT fait(differe ? HORS_LIGNE : message, differe);
    accept();
}

// Called by both views, and does nothing for a lesson without a known weekly slot. The click only
// emits the signal with the id; the page does not change the slot by itself here.
void PageChangement::_bouton_creneau() {
    if (!creneau) return;
    bouton_creneau =
        bouton(QStringLiteral("Modifier le créneau, toutes les semaines…"), QStringLiteral("discret"), true);
    const QString id = valeurs::texte_ou_vide(*creneau, "id");
    connect(bouton_creneau, &QPushButton::clicked, this, [this, id] { Q_EMIT modifier_le_creneau(id); });
}

// ---- the page: scenario view ----

void PageChangement::_construire_les_scenarios(bool ajout) {
    pile = new QStackedWidget(this);
    // The scenarios flow onto a second line on a narrow window rather than widen the page.
    auto* boutons = new QWidget(this);
    auto* rangee = new widgets::DispositionFluide(boutons, 6);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setAlignment(Qt::AlignLeft);
    // An addition has a single scenario. It still goes through the same loop, so that its panel,
    // its key and the choice of the first scenario work as they do for a change.
    const Paires choix = ajout ? Paires{{QStringLiteral("ajouter"), QStringLiteral("Ajouter un cours")}}
                               : SCENARIOS_DU_COURS();
    for (const auto& [cle, texte] : choix) {
        // Changing the lesson from a Monday on means closing its weekly slot and opening another,
        // which needs a slot to start from.
        if (cle == QStringLiteral("a_partir") && !creneau) continue;
        auto* b = new QPushButton(texte, this);
        b->setCheckable(true);
        b->setProperty("role", QStringLiteral("discret"));
        // A named copy for the lambda: `cle` is a structured binding, which not every language
        // version lets a lambda capture, and it refers to an element of `choix`, gone by the time
        // the button is clicked.
        const QString k = cle;
        connect(b, &QPushButton::clicked, this, [this, k] { choisir(k); });
        rangee->addWidget(b);
        scenarios.append({cle, b});
        // A field signal fired while the panels are being filled does no work: `conflits_texte` is
        // created only after this loop, and actualiser returns as long as it is missing. Creating
        // the label earlier would let it run on half-built panels.
        QWidget* panneau = _panneau(cle);
        panneaux.insert(cle, panneau);
        pile->addWidget(panneau);
    }
    if (!ajout)
        corps->addWidget(boutons);
    else
        boutons->hide();  // the single button of an addition is never shown
    corps->addWidget(pile);
    titre_apercu = new QLabel(QString(), this);
    titre_apercu->setObjectName(QStringLiteral("TitreCarte"));
    corps->addWidget(titre_apercu);
    apercu = new ApercuOccupation(this);
    corps->addWidget(apercu);
    conflits_texte = new QLabel(QString(), this);
    conflits_texte->setProperty("role", QStringLiteral("erreur"));
    conflits_texte->setWordWrap(true);
    conflits_texte->hide();
    corps->addWidget(conflits_texte);
    corps->addStretch(1);
    conflits.clear();

    QPushButton* annuler = bouton(QStringLiteral("Annuler"));
    connect(annuler, &QPushButton::clicked, this, [this] { reject(); });
    bouton_enregistrer = bouton(QStringLiteral("Enregistrer"), QStringLiteral("principal"));
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });
    _bouton_creneau();
    // Must come last: choisir shows a panel, restyles the buttons and runs actualiser, which needs
    // the preview, its title and the conflict label to be there.
    if (!scenarios.isEmpty()) choisir(scenarios.front().first);
}

// Makes one scenario current. `scenario` is set before anything else because actualiser, cible and
// lignes_a_poser all branch on it to know which panel's fields to read.
void PageChangement::choisir(const QString& cle) {
    scenario = cle;
    for (const auto& [k, b] : scenarios) {
        // Set on each button explicitly: a checkable button toggles when clicked, so a second
        // click on the current scenario would otherwise leave it unchecked while its panel is
        // still shown.
        b->setChecked(k == cle);
        b->setProperty("role", k == cle ? QStringLiteral("principal") : QStringLiteral("discret"));
        repolir(b);
    }
    if (QWidget* panneau = panneaux.value(cle)) {
        pile->setCurrentWidget(panneau);
        // A stacked widget asks for the height of its tallest page. Fixing it to the current panel
        // keeps the single line of a cancellation from standing above the empty space that the
        // lists of the other panels need.
        pile->setFixedHeight(panneau->sizeHint().height());
    }
    // Clears the message left by a previous attempt, which spoke of another scenario.
    dire(QString());
    actualiser();
}

// Builds the panel of a scenario and fills in the matching member fields. An unknown key gives an
// empty grid, so the caller always has a widget to put in the stack.
QWidget* PageChangement::_panneau(const QString& cle) {
    if (cle == QStringLiteral("annuler")) return _panneau_annuler();
    if (cle == QStringLiteral("remplacer")) return _panneau_remplacer();
    if (cle == QStringLiteral("autre_cours")) return _panneau_autre_cours();
    if (cle == QStringLiteral("deplacer")) return _panneau_deplacer();
    if (cle == QStringLiteral("echanger")) return _panneau_echanger();
    if (cle == QStringLiteral("ajouter")) return _panneau_ajouter();
    if (cle == QStringLiteral("a_partir")) return _panneau_a_partir();
    return _grille().first;
}

QWidget* PageChangement::_panneau_annuler() {
    auto [panneau, grille] = _grille();
    motif_annuler = _motif();
    _champ(grille, 0, 0, QStringLiteral("Motif — ce que les familles et l'enseignant liront"), motif_annuler);
    return panneau;
}

QWidget* PageChangement::_panneau_remplacer() {
    auto [panneau, grille] = _grille();
    liste_remplacants = new QListWidget(panneau);
    liste_remplacants->setMinimumHeight(150);
    connect(liste_remplacants, &QListWidget::currentItemChanged, this, [this] { actualiser(); });
    _champ(grille, 0, 0, QStringLiteral("Qui le remplace — les enseignants libres à ce moment-là d'abord"),
           liste_remplacants);
    motif_remplacer = _motif();
    _champ(grille, 1, 0, QStringLiteral("Motif"), motif_remplacer);
    _remplir_remplacants();
    return panneau;
}

// Splits the teachers into the free and the busy for the hours of this lesson and lists the free
// ones first, each group keeping the order of the names. The usual teacher is left out. In this
// scenario cible keeps the lesson's own day and hours, so the split does not depend on any field
// of the panel.
void PageChangement::_remplir_remplacants() {
    const Json cours = occurrence.is_object() ? occurrence : Json::object();
    const QString propre = valeurs::texte_ou_vide(cours, "creneau");
    // The lesson's own weekly slot is named as the one to leave out of the day's occupations; a
    // lesson without a slot, such as an added one, passes none.
    const occurrences::Lignes du_jour = occurrences::occupations_du_jour(
        creneaux_ecole, changements_ecole, jour, propre.isEmpty() ? std::nullopt : std::optional<QString>(propre));
    const QString titulaire = valeurs::texte_ou_vide(cours, "enseignant");
    const Json& debut = valeurs::champ(cours, "heure_debut");
    const Json& fin = valeurs::champ(cours, "heure_fin");
    // Hours that do not read make nobody busy.
    const bool heures_lues = occurrences::heure_de(debut) && occurrences::heure_de(fin);
    // The teachers in the order of their names, each with the first lesson that keeps them busy.
    std::vector<const Json*> libres;
    // Pointers into `enseignants` and `du_jour`, to avoid copying whole records. Neither container
    // may be changed before the two loops that fill the list are done.
    std::vector<std::pair<const Json*, const Json*>> pris;
    for (const Json& e : enseignants) {
        const QString id = valeurs::texte_ou_vide(e, "id");
        if (id == titulaire) continue;
        const Json* occupe = nullptr;
        // The first overlap is enough, and it is the one shown as the reason. For a lesson from
        // 08:00 to 09:00, a teacher who has a class from 08:30 to 09:30 is busy, and the line
        // names that class and its hours.
        for (const Json& o : du_jour)
            if (heures_lues && valeurs::texte_ou_vide(o, "enseignant") == id &&
                occurrences::se_chevauchent(debut, fin, valeurs::champ(o, "heure_debut"), valeurs::champ(o, "heure_fin"))) {
                occupe = &o;
                break;
            }
        if (occupe)
            pris.emplace_back(&e, occupe);
        else
            libres.push_back(&e);
    }
    const auto nom = [](const Json& e) {
        const QString n = valeurs::texte_ou_vide(e, "nom_complet");
        return n.isEmpty() ? valeurs::texte_ou_vide(e, "id") : n;
    };
    liste_remplacants->clear();
    for (const Json* e : libres) {
        auto* item = new QListWidgetItem(nom(*e) + QStringLiteral("  —  libre"));
        item->setData(Qt::UserRole, valeurs::texte_ou_vide(*e, "id"));
        liste_remplacants->addItem(item);
    }
    for (const auto& [e, o] : pris) {
        QString ou = valeurs::texte_ou_vide(*o, "classe_nom");
        if (ou.isEmpty()) ou = QStringLiteral("—");
        auto* item = new QListWidgetItem(nom(*e) + QStringLiteral("  —  en ") + ou + QStringLiteral(", ") +
                                         occurrences::hhmm(valeurs::champ(*o, "heure_debut")) + TIRET +
                                         occurrences::hhmm(valeurs::champ(*o, "heure_fin")));
        item->setData(Qt::UserRole, valeurs::texte_ou_vide(*e, "id"));
        // Busy teachers stay visible with their reason but cannot be picked. remplacant_choisi
        // tests the same two flags, so both places must change together.
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        liste_remplacants->addItem(item);
    }
}

// The teacher field starts on the current teacher, while the subject starts on the "—" entry:
// lignes_a_poser asks for a subject and accepts a missing teacher.
QWidget* PageChangement::_panneau_autre_cours() {
    auto [panneau, grille] = _grille();
    matiere_autre = _choix_matiere();
    enseignant_autre = _choix_enseignant(valeurs::texte_ou_vide(occurrence, "enseignant"));
    motif_autre = _motif();
    _champ(grille, 0, 0, QStringLiteral("La matière donnée à la place"), matiere_autre);
    _champ(grille, 0, 1, QStringLiteral("Par"), enseignant_autre);
    _champ(grille, 1, 0, QStringLiteral("Motif"), motif_autre, 2);
    return panneau;
}

QWidget* PageChangement::_panneau_deplacer() {
    auto [panneau, grille] = _grille();
    // The next school day: Saturday after a Friday, Monday after a Saturday.
    const int rang = jour.dayOfWeek() - 1;
    date_deplacer = _date(jour.addDays(rang < 5 ? 1 : 2));
    debut_deplacer = _heure(valeurs::champ(occurrence, "heure_debut"));
    fin_deplacer = _heure(valeurs::champ(occurrence, "heure_fin"));
    salle_deplacer = _salle(valeurs::texte_ou_vide(occurrence, "salle"));
    motif_deplacer = _motif();
    _champ(grille, 0, 0, QStringLiteral("Le nouveau jour"), date_deplacer);
    _champ(grille, 0, 1, QStringLiteral("Début"), debut_deplacer);
    _champ(grille, 0, 2, QStringLiteral("Fin"), fin_deplacer);
    _champ(grille, 0, 3, QStringLiteral("Salle"), salle_deplacer);
    _champ(grille, 1, 0, QStringLiteral("Motif"), motif_deplacer, 4);
    return panneau;
}

// Offers the other lessons of the same class in the same week as partners. The list is filled once
// from the page's day, and each entry carries its full occurrence, from which the second row is
// written when saving.
QWidget* PageChangement::_panneau_echanger() {
    auto [panneau, grille] = _grille();
    liste_echange = new QListWidget(panneau);
    liste_echange->setMinimumHeight(150);
    connect(liste_echange, &QListWidget::currentItemChanged, this, [this] { actualiser(); });
    _champ(grille, 0, 0,
           QStringLiteral("Avec quel cours de la semaine — chacun prend la matière et l'enseignant de l'autre"),
           liste_echange);
    motif_echanger = _motif();
    _champ(grille, 1, 0, QStringLiteral("Motif"), motif_echanger);

    const Json o = occurrence.is_object() ? occurrence : Json::object();
    const QDate debut = occurrences::lundi_de(jour);
    occurrences::Lignes de_la_classe;
    for (const Json& c : creneaux_ecole)
        if (valeurs::texte_ou_vide(c, "classe") == classe) de_la_classe.push_back(c);
    // From the Monday of the page's week to the Saturday: for Wednesday the 12th, from the 10th to
    // the 15th. The changes are passed as well, so that a lesson already changed comes out with
    // another status and can be skipped below.
    _semaine = occurrences::occurrences(de_la_classe, changements_ecole, debut, debut.addDays(5), QStringList{classe});
    const QString propre = valeurs::texte_ou_vide(o, "creneau");
    const QString matiere = valeurs::texte_ou_vide(o, "matiere");
    const QString enseignant = valeurs::texte_ou_vide(o, "enseignant");
    for (const Json& a : _semaine) {
        const QString son_creneau = valeurs::texte_ou_vide(a, "creneau");
        // A partner must be as planned and come from a weekly slot: the exchange writes a change
        // on its side too, which names that slot, and a lesson takes only one change per day.
        if (valeurs::texte_ou_vide(a, "statut") != QStringLiteral("normal") || son_creneau.isEmpty()) continue;
        const std::optional<QDate> le = occurrences::jour_de(valeurs::champ(a, "date"));
        // Leaves out the lesson being changed. Both slot and day are compared, since the same slot
        // on another date would be another lesson.
        if (son_creneau == propre && le == jour) continue;
        // Swapping two lessons with the same subject and the same teacher would change nothing.
        if (valeurs::texte_ou_vide(a, "matiere") == matiere && valeurs::texte_ou_vide(a, "enseignant") == enseignant)
            continue;
        // If the date cannot be read, index -1 makes value() return an empty string instead of
        // failing, and the day number is left empty too; the line then starts with a space and the
        // separator.
        QString texte = JOURS_LIBELLES.value(le ? le->dayOfWeek() - 1 : -1) + QLatin1Char(' ') +
                        (le ? QString::number(le->day()) : QString()) + SEPARATEUR +
                        occurrences::hhmm(valeurs::champ(a, "heure_debut")) + TIRET +
                        occurrences::hhmm(valeurs::champ(a, "heure_fin")) + SEPARATEUR;
        const QString nom_matiere = valeurs::texte_ou_vide(a, "matiere_nom");
        texte += nom_matiere.isEmpty() ? QStringLiteral("Cours") : nom_matiere;
        if (const QString qui = valeurs::texte_ou_vide(a, "enseignant_nom"); !qui.isEmpty()) texte += SEPARATEUR + qui;
        auto* item = new QListWidgetItem(texte);
        item->setData(Qt::UserRole, QVariant::fromValue(a));
        liste_echange->addItem(item);
    }
    // An empty list gets a sentence in place of entries. It has no flags, so it cannot be chosen,
    // and no data, so _autre_de_l_echange would return nothing even if it became the current item.
    if (liste_echange->count() == 0) {
        auto* rien = new QListWidgetItem(RIEN_A_ECHANGER);
        rien->setFlags(Qt::NoItemFlags);
        liste_echange->addItem(rien);
    }
    return panneau;
}

QWidget* PageChangement::_panneau_ajouter() {
    auto [panneau, grille] = _grille();
    classe_ajout = new selecteur::Selecteur(nullptr, QStringLiteral("Classe…"));
    if (miroir)
        for (const Json& c : miroir->lister(QStringLiteral("classes"), ecole, Json(), QStringLiteral("nom"),
                                            std::nullopt, annees_du_cours.value_or(QStringList()))) {
            const QString id = valeurs::texte_ou_vide(c, "id");
            const QString nom = valeurs::texte_ou_vide(c, "nom");
            classe_ajout->addItem(nom.isEmpty() ? id : nom, id);
        }
    // Selects the class the page was opened with. findData gives -1 for an unknown class, which
    // max turns into 0, the first class of the list. The connection comes after, so filling the
    // selector does not set off _sur_classe_ajout; the end of this method copies the selected
    // class into `classe` by hand instead.
    if (classe_ajout->count() > 0) classe_ajout->setCurrentIndex(std::max(0, classe_ajout->findData(classe)));
    connect(classe_ajout, &QComboBox::currentIndexChanged, this, &PageChangement::_sur_classe_ajout);

    date_ajout = _date(jour);
    const QTime debut = _qtime(json::utf8(_heure_ajout));
    debut_ajout = _heure(json::utf8(debut.toString(QStringLiteral("HH:mm"))));
    // The end is proposed one hour after the start: 08:30 gives 09:30. The hour is capped at 23
    // because QTime has no hour 24 and would become invalid.
    fin_ajout = _heure(json::utf8(QTime(std::min(debut.hour() + 1, 23), debut.minute()).toString(QStringLiteral("HH:mm"))));
    // The subjects and the room of the class the page was opened with.
    matiere_ajout = _choix_matiere();
    enseignant_ajout = _choix_enseignant();
    QString salle;
    if (!classe.isEmpty() && miroir)
        if (const std::optional<Json> ligne = miroir->lire(QStringLiteral("classes"), classe))
            salle = valeurs::texte_ou_vide(*ligne, "salle");
    salle_ajout = _salle(salle);
    // _salle puts a text meaning "as planned" in the empty field, which makes no sense for a
    // lesson that nothing had planned.
    salle_ajout->setPlaceholderText(QString());
    motif_ajout = _motif();
    motif_ajout->setPlaceholderText(QStringLiteral("« rattrapage du 12 », « séance de révision »… (facultatif)"));

    _champ(grille, 0, 0, QStringLiteral("Classe *"), classe_ajout);
    _champ(grille, 0, 1, QStringLiteral("Le jour"), date_ajout);
    _champ(grille, 0, 2, QStringLiteral("Début"), debut_ajout);
    _champ(grille, 0, 3, QStringLiteral("Fin"), fin_ajout);
    _champ(grille, 1, 0, QStringLiteral("Matière"), matiere_ajout);
    _champ(grille, 1, 1, QStringLiteral("Enseignant"), enseignant_ajout);
    _champ(grille, 1, 2, QStringLiteral("Salle"), salle_ajout, 2);
    _champ(grille, 2, 0, QStringLiteral("Motif"), motif_ajout, 4);
    if (classe_ajout->currentIndex() >= 0) classe = classe_ajout->currentData().toString();
    return panneau;
}

// Keeps `classe` in step with the selector before recomputing: cible, _noms and the conflict check
// all read the member and not the field. With no entry selected it becomes empty, which
// lignes_a_poser refuses for an addition.
void PageChangement::_sur_classe_ajout(int) {
    classe = classe_ajout && classe_ajout->currentIndex() >= 0 ? classe_ajout->currentData().toString() : QString();
    actualiser();
}

// Prefills the fields from the current weekly slot and fixes `lundi`, the Monday of the page's
// week. The preview, the new slot's start, the old slot's end and the final message all depend on
// that date.
QWidget* PageChangement::_panneau_a_partir() {
    auto [panneau, grille] = _grille();
    const Json ancien = creneau && creneau->is_object() ? *creneau : Json::object();
    lundi = occurrences::lundi_de(jour);
    texte_a_partir = new QLabel(QStringLiteral("Le cours de chaque ") + valeurs::texte_ou_vide(ancien, "jour") +
                                    QStringLiteral(" change à partir du lundi ") + QString::number(lundi.day()) +
                                    QLatin1Char(' ') + MOIS.value(lundi.month() - 1) +
                                    QStringLiteral(" : l'ancien créneau s'arrête la veille, le nouveau le remplace, "
                                                   "semaine après semaine. Les semaines passées restent comme "
                                                   "elles étaient."),
                                panneau);
    texte_a_partir->setWordWrap(true);
    texte_a_partir->setProperty("role", QStringLiteral("discret"));
    grille->addWidget(texte_a_partir, 0, 0, 1, 4);

    jour_a_partir = new QComboBox;
    // The two lists run in parallel: the label is displayed and the key at the same index is
    // stored as data. The key is what goes into the new slot and what the stored day is searched
    // by; an unknown day falls back to the first entry.
    for (int i = 0; i < occurrences::JOURS.size(); ++i) jour_a_partir->addItem(JOURS_LIBELLES.at(i), occurrences::JOURS.at(i));
    jour_a_partir->setCurrentIndex(std::max(0, jour_a_partir->findData(valeurs::texte_ou_vide(ancien, "jour"))));
    connect(jour_a_partir, &QComboBox::currentIndexChanged, this, [this](int) { actualiser(); });
    debut_a_partir = _heure(valeurs::champ(ancien, "heure_debut"));
    fin_a_partir = _heure(valeurs::champ(ancien, "heure_fin"));
    salle_a_partir = _salle(valeurs::texte_ou_vide(ancien, "salle"));
    salle_a_partir->setPlaceholderText(QString());
    matiere_a_partir = _choix_matiere(valeurs::texte_ou_vide(ancien, "matiere"));
    enseignant_a_partir = _choix_enseignant(valeurs::texte_ou_vide(ancien, "enseignant"));
    _champ(grille, 1, 0, QStringLiteral("Jour"), jour_a_partir);
    _champ(grille, 1, 1, QStringLiteral("Début"), debut_a_partir);
    _champ(grille, 1, 2, QStringLiteral("Fin"), fin_a_partir);
    _champ(grille, 1, 3, QStringLiteral("Salle"), salle_a_partir);
    _champ(grille, 2, 0, QStringLiteral("Matière"), matiere_a_partir, 2);
    _champ(grille, 2, 2, QStringLiteral("Enseignant"), enseignant_a_partir, 2);
    return panneau;
}

// Gives the subjects taught at the level of the class, in the order of their names. It falls back
// to the full list when the class or its level is unknown, and also when the filter keeps nothing:
// with 12 subjects, a level linked to 3 shows 3, a level linked to none shows all 12.
std::vector<Json> PageChangement::_matieres() const {
    if (!miroir) return {};
    std::vector<Json> toutes = miroir->lister(QStringLiteral("matieres"), {}, Json(), QStringLiteral("nom"));
    std::optional<Json> ligne;
    if (!classe.isEmpty()) ligne = miroir->lire(QStringLiteral("classes"), classe);
    const QString niveau = ligne ? valeurs::texte_ou_vide(*ligne, "niveau") : QString();
    if (niveau.isEmpty()) return toutes;
    QSet<QString> du_niveau;
    for (const Json& l :
         miroir->lister(QStringLiteral("matieres-niveau"), {}, Json{{"niveau", json::utf8(niveau)}}))
        du_niveau.insert(valeurs::texte_ou_vide(l, "matiere"));
    std::vector<Json> gardees;
    for (const Json& m : toutes)
        if (du_niveau.contains(valeurs::texte_ou_vide(m, "id"))) gardees.push_back(m);
    return gardees.empty() ? toutes : gardees;
}

// ---- the lesson as it would take place, and the live help ----

namespace {

QString iso(const QDate& jour) { return jour.toString(Qt::ISODate); }

// A missing field gives an empty string, so the caller can use this without checking that its
// panel was built.
Json heure_du_champ(const QTimeEdit* champ) {
    return json::utf8(champ ? champ->time().toString(QStringLiteral("HH:mm")) : QString());
}

// The data of a selector's current entry; empty for "—" or without selector.
QString donnee(const QComboBox* choix) {
    return choix && choix->currentIndex() >= 0 ? choix->currentData().toString() : QString();
}

// For references to other records: no choice is written as an explicit null and not as an empty
// string. Free text such as a room or a reason is sent as it is, even when empty.
Json ou_nul(const QString& texte) { return texte.isEmpty() ? Json() : Json(json::utf8(texte)); }

QString rogne(const QLineEdit* champ) { return champ ? champ->text().trimmed() : QString(); }

// The teacher chosen to replace: the current item's, when it is a free teacher's.
QString remplacant_choisi(const QListWidget* liste) {
    const QListWidgetItem* item = liste ? liste->currentItem() : nullptr;
    // Being the current item does not prove that a line may be chosen, so the flags set by
    // _remplir_remplacants are checked too. A busy teacher therefore reads as no choice.
    if (!item || !(item->flags() & Qt::ItemIsEnabled) || !(item->flags() & Qt::ItemIsSelectable)) return {};
    return item->data(Qt::UserRole).toString();
}

// Sets the sentence of a field, in the place it already holds when it has one.
void noter(std::vector<std::pair<QString, QString>>& conflits, const QString& cle, const QString& phrase) {
    // A search through the pairs keeps them in the order of their first appearance, which is the
    // order they are displayed in. Noting "heure_fin" twice leaves one entry, at its first place,
    // with the second phrase.
    for (auto& [k, p] : conflits)
        if (k == cle) {
            p = phrase;
            return;
        }
    conflits.emplace_back(cle, phrase);
}

QString lundi_en_toutes_lettres(const QDate& lundi) {
    return QString::number(lundi.day()) + QLatin1Char(' ') + MOIS.value(lundi.month() - 1);
}

} // namespace

// Describes the lesson as it would take place once the change is made. It starts from the lesson's
// own values and lets the current scenario replace the ones its panel can change. The conflict
// check and the preview use it, and so do the rows written for a move or an addition, so what is
// checked is what is saved.
Json PageChangement::cible() const {
    const Json o = occurrence.is_object() ? occurrence : Json::object();
    Json c = Json::object();
    c["date"] = json::utf8(iso(jour));
    c["heure_debut"] = valeurs::champ(o, "heure_debut");
    c["heure_fin"] = valeurs::champ(o, "heure_fin");
    c["enseignant"] = json::utf8(valeurs::texte_ou_vide(o, "enseignant"));
    c["salle"] = json::utf8(valeurs::texte_ou_vide(o, "salle"));
    c["classe"] = json::utf8(classe);
    if (scenario == QStringLiteral("remplacer")) {
        // Empty until a free teacher is picked, which actualiser takes as a sign not to look for
        // overlaps yet.
        c["enseignant"] = json::utf8(remplacant_choisi(liste_remplacants));
    } else if (scenario == QStringLiteral("autre_cours")) {
        c["enseignant"] = json::utf8(donnee(enseignant_autre));
    } else if (scenario == QStringLiteral("deplacer")) {
        if (date_deplacer) c["date"] = json::utf8(iso(_depuis_qdate(date_deplacer->date())));
        c["heure_debut"] = heure_du_champ(debut_deplacer);
        c["heure_fin"] = heure_du_champ(fin_deplacer);
        // A blank room keeps the planned one set above, in line with the field's placeholder.
        if (const QString salle = rogne(salle_deplacer); !salle.isEmpty()) c["salle"] = json::utf8(salle);
    } else if (scenario == QStringLiteral("echanger")) {
        const std::optional<Json> autre = _autre_de_l_echange();
        // Only the teacher comes from the other lesson: in an exchange the day, the hours and the
        // room stay where they are.
        c["enseignant"] = json::utf8(autre ? valeurs::texte_ou_vide(*autre, "enseignant") : QString());
    } else if (scenario == QStringLiteral("ajouter")) {
        if (date_ajout) c["date"] = json::utf8(iso(_depuis_qdate(date_ajout->date())));
        c["heure_debut"] = heure_du_champ(debut_ajout);
        c["heure_fin"] = heure_du_champ(fin_ajout);
        c["enseignant"] = json::utf8(donnee(enseignant_ajout));
        // Taken even when blank, unlike in a move, since an addition has no planned room to fall
        // back on.
        c["salle"] = json::utf8(rogne(salle_ajout));
    }
    return c;
}

// The occurrence stored in the selected line, or nothing when no line is current or the line holds
// no Json, as with the sentence shown for an empty list. Callers must handle the empty case: no
// partner is chosen when the panel opens.
std::optional<Json> PageChangement::_autre_de_l_echange() const {
    const QListWidgetItem* item = liste_echange ? liste_echange->currentItem() : nullptr;
    if (!item) return std::nullopt;
    const QVariant donnees = item->data(Qt::UserRole);
    if (!donnees.canConvert<Json>()) return std::nullopt;
    const Json autre = donnees.value<Json>();
    if (!autre.is_object()) return std::nullopt;
    return autre;
}

// The names put into the conflict phrases and the preview, read from the mirror by id. An unknown
// or empty id gives an empty name; both members are present in any case.
Json PageChangement::_noms(const QString& enseignant) const {
    QString nom_classe, nom_enseignant;
    if (miroir && !classe.isEmpty())
        if (const std::optional<Json> l = miroir->lire(QStringLiteral("classes"), classe))
            nom_classe = valeurs::texte_ou_vide(*l, "nom");
    if (miroir && !enseignant.isEmpty())
        if (const std::optional<Json> l = miroir->lire(QStringLiteral("enseignants"), enseignant))
            nom_enseignant = valeurs::texte_ou_vide(*l, "nom_complet");
    return Json{{"classe", json::utf8(nom_classe)}, {"enseignant", json::utf8(nom_enseignant)}};
}

// The one place where conflicts and preview are recomputed; field signals, choisir and enregistrer
// all come here. The conflicts are emptied first and gathered again in full, so that none outlives
// the value that caused it, and the label is refreshed at the end for both branches.
void PageChangement::actualiser() {
    // Still being built: the overlap label or the chosen scenario does not exist yet.
    if (!conflits_texte || scenario.isEmpty()) return;
    ++actualisations;
    conflits.clear();
    if (scenario == QStringLiteral("a_partir")) {
        _actualiser_la_semaine();
    } else {
        const Json o = occurrence.is_object() ? occurrence : Json::object();
        const Json c = cible();
        // The day the lesson would land on, which a move or an addition may set apart from the
        // page's day. A date that cannot be read falls back to the page's day.
        const QDate le = occurrences::jour_de(c["date"]).value_or(jour);
        const bool meme_jour = le == jour;
        // On its own day the lesson's weekly slot takes nothing from itself; on another day it does.
        const QString propre = valeurs::texte_ou_vide(o, "creneau");
        const std::optional<QString> sauf =
            meme_jour && !propre.isEmpty() ? std::optional<QString>(propre) : std::nullopt;
        // A cancelled lesson takes neither teacher nor room, so there is nothing to check; the day
        // is still shown.
        if (scenario == QStringLiteral("annuler")) {
            _aide_du_jour(jour, o);
        } else {
            const QString enseignant = valeurs::texte_ou_vide(c, "enseignant");
            // The day's lessons and the names serve both the check and the help: gathered once
            // per change of a field.
            std::vector<Json> du_jour =
                occurrences::occupations_du_jour(creneaux_ecole, changements_ecole, le, sauf, {});
            const Json noms = _noms(enseignant);
            // Equal hours are refused as well: 09:00 to 09:00 is not a lesson. Overlaps are then
            // not looked for, since they would be judged on a span that has no length or runs
            // backwards.
            if (occurrences::minutes(c["heure_fin"]) <= occurrences::minutes(c["heure_debut"])) {
                noter(conflits, QStringLiteral("heure_fin"), FIN_AVANT_DEBUT);
            } else if (!(scenario == QStringLiteral("remplacer") && enseignant.isEmpty())) {
                const Json commun = meme_jour && creneau ? valeurs::champ(*creneau, "cours_commun") : Json();
                for (const auto& [cle, phrase] :
                     occurrences::juger(du_jour, c["heure_debut"], c["heure_fin"], ou_nul(classe), ou_nul(enseignant),
                                        valeurs::texte_ou_vide(c, "salle"), commun, noms))
                    noter(conflits, cle, phrase);
            }
            if (le.dayOfWeek() == 7) noter(conflits, QStringLiteral("date"), DIMANCHE);
            // The target lies over the original lesson, so members the target does not carry
            // remain available. The list of the day is moved only here, after juger has read it;
            // using it below this line would find it emptied.
            _aide_du_jour(le, superposer(o, c), std::move(du_jour), noms);
        }
    }
    QStringList messages;
    for (const auto& [cle, message] : conflits) messages << message;
    conflits_texte->setText(messages.join(QLatin1Char('\n')));
    conflits_texte->setVisible(!conflits.empty());
}

// Variant for callers that have not yet gathered the day's occupations and the names. The test on
// the preview comes first, to spare that work when there is nothing to draw on.
void PageChangement::_aide_du_jour(const QDate& jour_, const Json& cours, const std::optional<QString>& sauf_creneau,
                                   const QStringList& sauf_changements) {
    if (!apercu) return;
    _aide_du_jour(jour_, cours,
                  occurrences::occupations_du_jour(creneaux_ecole, changements_ecole, jour_, sauf_creneau,
                                                   sauf_changements),
                  _noms(valeurs::texte_ou_vide(cours, "enseignant")));
}

// Draws one day as a single column. It takes the occupations by value because it writes into them.
void PageChangement::_aide_du_jour(const QDate& jour_, const Json& cours, std::vector<Json> occupations,
                                   const Json& noms) {
    if (!apercu) return;
    const QString cle = iso(jour_);
    // The preview places a lesson in the column whose key equals its `jour`. The single column is
    // keyed by the ISO date, so each occupation gets that key in place of what it had.
    for (Json& o : occupations) o["jour"] = json::utf8(cle);
    QString classe_ = valeurs::texte_ou_vide(cours, "classe");
    if (classe_.isEmpty()) classe_ = classe;
    const QString enseignant = valeurs::texte_ou_vide(cours, "enseignant");
    const QString salle = valeurs::texte_ou_vide(cours, "salle").trimmed();
    // Stays null when no lesson is to be placed: the view of an existing change, where `scenario`
    // is empty, and a cancellation. An addition always has a proposal, and so do the other
    // scenarios.
    Json propose;
    if (!occurrence.is_object() || (!scenario.isEmpty() && scenario != QStringLiteral("annuler")))
        propose = Json{{"jour", json::utf8(cle)},
                       {"heure_debut", valeurs::champ(cours, "heure_debut")},
                       {"heure_fin", valeurs::champ(cours, "heure_fin")}};
    const QString longue = date_longue(jour_);
    if (titre_apercu) titre_apercu->setText(QStringLiteral("Ce qui est pris le ") + longue);
    apercu->poser({{cle, longue.left(1).toUpper() + longue.mid(1)}},
                  _occupations_en_pistes(occupations, classe_, enseignant, salle, noms), propose,
                  !conflits.empty());
}

// The weekly slot as the panel describes it, starting on `lundi`. Its end and its `cours_commun`
// are not editable here and are carried over from the old slot, so a slot that was to stop at a
// given date still does.
Json PageChangement::nouveau_creneau() const {
    const Json ancien = creneau && creneau->is_object() ? *creneau : Json::object();
    Json n = Json::object();
    n["classe"] = json::utf8(classe);
    n["jour"] = json::utf8(donnee(jour_a_partir));
    n["heure_debut"] = heure_du_champ(debut_a_partir);
    n["heure_fin"] = heure_du_champ(fin_a_partir);
    n["matiere"] = ou_nul(donnee(matiere_a_partir));
    n["enseignant"] = ou_nul(donnee(enseignant_a_partir));
    n["salle"] = json::utf8(rogne(salle_a_partir));
    n["valable_du"] = lundi.isValid() ? Json(json::utf8(iso(lundi))) : Json();
    n["valable_au"] = valeurs::champ(ancien, "valable_au");
    n["cours_commun"] = valeurs::champ(ancien, "cours_commun");
    return n;
}

// Counterpart of the daily check for a change that repeats each week: it compares slot with slot
// instead of looking at the lessons of one date, and its preview has a column per weekday.
void PageChangement::_actualiser_la_semaine() {
    const Json n = nouveau_creneau();
    const QString propre = creneau ? valeurs::texte_ou_vide(*creneau, "id") : QString();
    // The old slot stops the day before; the slots that never meet the new one's period do not count.
    std::vector<Json> autres;
    // The slot being replaced must not conflict with its own successor. The period test drops the
    // slots that are over before `lundi`, or that begin after the new one has ended.
    for (const Json& s : creneaux_ecole)
        if (valeurs::texte_ou_vide(s, "id") != propre && occurrences::periodes_se_recouvrent(s, n)) autres.push_back(s);
    const QString enseignant = valeurs::texte_ou_vide(n, "enseignant");
    const Json noms = _noms(enseignant);
    if (occurrences::minutes(n["heure_fin"]) <= occurrences::minutes(n["heure_debut"]))
        noter(conflits, QStringLiteral("heure_fin"), FIN_AVANT_DEBUT);
    else
        for (const auto& [cle, phrase] : occurrences::conflits_de_la_semaine(autres, n, std::nullopt, noms))
            noter(conflits, cle, phrase);
    if (titre_apercu)
        titre_apercu->setText(QStringLiteral("La semaine type à partir du lundi ") + lundi_en_toutes_lettres(lundi));
    QList<std::pair<QString, QString>> colonnes;
    for (int i = 0; i < occurrences::JOURS.size(); ++i) colonnes.append({occurrences::JOURS.at(i), JOURS_LIBELLES.at(i)});
    apercu->poser(colonnes,
                  _occupations_en_pistes(autres, classe, enseignant, valeurs::texte_ou_vide(n, "salle"), noms),
                  Json{{"jour", n["jour"]}, {"heure_debut", n["heure_debut"]}, {"heure_fin", n["heure_fin"]}},
                  !conflits.empty());
}

// ---- the rows and the saving ----

std::variant<std::vector<Json>, QString> PageChangement::lignes_a_poser() const {
    const Json o = occurrence.is_object() ? occurrence : Json::object();
    const auto base = [&] {
        return Json{{"classe", json::utf8(classe)},
                    {"date", json::utf8(iso(jour))},
                    {"creneau", ou_nul(valeurs::texte_ou_vide(o, "creneau"))}};
    };
    if (scenario == QStringLiteral("annuler")) {
        Json l = base();
        l["nature"] = "annule";
        l["scenario"] = "annulation";
        l["motif"] = json::utf8(rogne(motif_annuler));
        return std::vector<Json>{l};
    }
    if (scenario == QStringLiteral("remplacer")) {
        const QString qui = remplacant_choisi(liste_remplacants);
        // The panel opens with no teacher selected, so this is the normal answer when saving too
        // early; it is shown as a hint and not as a server error.
        if (qui.isEmpty()) return QStringLiteral("Choisissez qui remplace.");
        Json l = base();
        l["nature"] = "modifie";
        l["scenario"] = "remplacement";
        l["enseignant"] = json::utf8(qui);
        l["motif"] = json::utf8(rogne(motif_remplacer));
        return std::vector<Json>{l};
    }
    if (scenario == QStringLiteral("autre_cours")) {
        const QString matiere = donnee(matiere_autre);
        if (matiere.isEmpty()) return QStringLiteral("Choisissez la matière donnée à la place.");
        Json l = base();
        l["nature"] = "modifie";
        l["scenario"] = "autre_cours";
        l["matiere"] = json::utf8(matiere);
        l["enseignant"] = ou_nul(donnee(enseignant_autre));
        l["motif"] = json::utf8(rogne(motif_autre));
        return std::vector<Json>{l};
    }
    if (scenario == QStringLiteral("deplacer")) {
        const Json c = cible();
        const QString motif = rogne(motif_deplacer);
        // Both sides are ISO dates, so comparing the texts compares the days.
        const bool meme_jour = valeurs::texte_ou_vide(c, "date") == iso(jour);
        // The hours pass through hhmm on both sides, so that the way the stored hour is written
        // does not make an unchanged lesson look moved.
        if (meme_jour && occurrences::hhmm(c["heure_debut"]) == occurrences::hhmm(valeurs::champ(o, "heure_debut")) &&
            occurrences::hhmm(c["heure_fin"]) == occurrences::hhmm(valeurs::champ(o, "heure_fin")))
            return QStringLiteral("Choisissez un autre jour ou d'autres heures.");
        // Within the same day one row is enough: the slot keeps its place in the day's list and
        // just takes other hours.
        if (meme_jour) {
            Json l = base();
            l["nature"] = "modifie";
            l["scenario"] = "deplacement";
            l["heure_debut"] = c["heure_debut"];
            l["heure_fin"] = c["heure_fin"];
            l["salle"] = json::utf8(rogne(salle_deplacer));
            l["motif"] = json::utf8(motif);
            return std::vector<Json>{l};
        }
        // A move to another day takes two rows, because a change applies to one date. From Monday
        // the 10th to Thursday the 13th, the first row cancels the lesson on the 10th and the
        // second adds it on the 13th. The common `groupe` lets _groupe_de find both when the
        // change is withdrawn.
        const std::string groupe = nouvel_identifiant().toStdString();
        Json annule = base();
        annule["nature"] = "annule";
        annule["scenario"] = "deplacement";
        annule["groupe"] = groupe;
        annule["motif"] = json::utf8(motif);
        // This row has no `creneau`, since the weekly pattern plans nothing there. It must
        // therefore spell out subject, teacher, hours and room, which a "modifie" row can leave to
        // its slot.
        const Json ajoute{{"classe", json::utf8(classe)},
                          {"date", c["date"]},
                          {"nature", "ajoute"},
                          {"scenario", "deplacement"},
                          {"groupe", groupe},
                          {"matiere", ou_nul(valeurs::texte_ou_vide(o, "matiere"))},
                          {"enseignant", ou_nul(valeurs::texte_ou_vide(o, "enseignant"))},
                          {"heure_debut", c["heure_debut"]},
                          {"heure_fin", c["heure_fin"]},
                          {"salle", c["salle"]},
                          {"motif", json::utf8(motif)}};
        return std::vector<Json>{annule, ajoute};
    }
    if (scenario == QStringLiteral("echanger")) {
        const std::optional<Json> a = _autre_de_l_echange();
        if (!a) return QStringLiteral("Choisissez le cours avec lequel échanger.");
        const std::string groupe = nouvel_identifiant().toStdString();
        const Json motif = json::utf8(rogne(motif_echanger));
        // Each side keeps its date, slot and hours and takes the other's subject and teacher. If
        // Monday is maths and Thursday is French, `ici` puts French on Monday and `la` puts maths
        // on Thursday.
        Json ici = base();
        ici["nature"] = "modifie";
        ici["scenario"] = "echange";
        ici["groupe"] = groupe;
        ici["matiere"] = ou_nul(valeurs::texte_ou_vide(*a, "matiere"));
        ici["enseignant"] = ou_nul(valeurs::texte_ou_vide(*a, "enseignant"));
        ici["motif"] = motif;
        const Json la{{"classe", json::utf8(classe)},
                      {"date", valeurs::champ(*a, "date")},
                      {"creneau", ou_nul(valeurs::texte_ou_vide(*a, "creneau"))},
                      {"nature", "modifie"},
                      {"scenario", "echange"},
                      {"groupe", groupe},
                      {"matiere", ou_nul(valeurs::texte_ou_vide(o, "matiere"))},
                      {"enseignant", ou_nul(valeurs::texte_ou_vide(o, "enseignant"))},
                      {"motif", motif}};
        return std::vector<Json>{ici, la};
    }
    if (scenario == QStringLiteral("ajouter")) {
        // The class is the one thing an addition requires here; subject and teacher may stay on
        // "—" and are then written as null.
        if (classe.isEmpty()) return QStringLiteral("Choisissez la classe.");
        const Json c = cible();
        return std::vector<Json>{Json{{"classe", json::utf8(classe)},
                                      {"date", c["date"]},
                                      {"nature", "ajoute"},
                                      {"scenario", "rattrapage"},
                                      {"matiere", ou_nul(donnee(matiere_ajout))},
                                      {"enseignant", ou_nul(valeurs::texte_ou_vide(c, "enseignant"))},
                                      {"heure_debut", c["heure_debut"]},
                                      {"heure_fin", c["heure_fin"]},
                                      {"salle", c["salle"]},
                                      {"motif", json::utf8(rogne(motif_ajout))}}};
    }
    // Reached when no scenario above matches. "a_partir" is not handled in this method:
    // enregistrer sends it to _enregistrer_a_partir, which writes slots and not changes.
    return QStringLiteral("Choisissez ce qui change.");
}

// Checks before it writes. The conflicts are computed afresh, any of them stops the saving, and
// the client, queue and mirror are tested here because the two methods below dereference them
// without a further check.
void PageChangement::enregistrer() {
    actualiser();
    if (!conflits.empty()) {
        QStringList phrases;
        for (const auto& [cle, phrase] : conflits) phrases << phrase;
        dire(CHEVAUCHEMENT + phrases.join(QLatin1Char(' ')), QStringLiteral("erreur"));
        return;
    }
    if (!ecran.file || !ecran.client || !miroir) {
        dire(SANS_FILE, QStringLiteral("erreur"));
        return;
    }
    occupation::occupe(this, QStringLiteral("Enregistrement…"), [this] {
        if (scenario == QStringLiteral("a_partir"))
            _enregistrer_a_partir();
        else
            _enregistrer_les_changements();
    });
}

// Writes the rows one by one, as a gesture that should hold as a whole. A row merely postponed
// counts as written; only a refusal, thrown as ErreurApi, undoes the ones before it. For a refused
// second row of a move, the cancellation already written is withdrawn again.
void PageChangement::_enregistrer_les_changements() {
    const auto lignes = lignes_a_poser();
    if (const QString* raison = std::get_if<QString>(&lignes)) {
        dire(*raison, QStringLiteral("alerte"));
        return;
    }
    const std::vector<Json>& a_poser = std::get<std::vector<Json>>(lignes);
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    std::vector<Json> posees;
    for (const Json& ligne : a_poser) {
        const QString etiquette = QStringLiteral("Emploi du temps : ") +
                                  libelle(SCENARIOS(), valeurs::texte_ou_vide(ligne, "scenario")) +
                                  QStringLiteral(" le ") + valeurs::texte_ou_vide(ligne, "date");
        try {
            posees.push_back(ecriture.creer(CHANGEMENTS_EDT, ligne, etiquette));
        } catch (const ErreurApi& refus) {
            // No row of a refused gesture stays: those already written are withdrawn.
            for (const Json& posee : posees) {
                // A refusal met while undoing is swallowed on purpose: the remaining rows still
                // get their turn, and the message shown stays the one about the refusal that
                // started it.
                try {
                    ecriture.retirer(CHANGEMENTS_EDT, valeurs::texte_ou_vide(posee, "id"), LIBELLE_DEFAIT);
                } catch (const ErreurApi&) {
                }
            }
            dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(refus), QStringLiteral("erreur"));
            return;
        }
    }
    // The rows of one gesture share the same scenario, so the first gives the name for the closing
    // message.
    const QString premier = a_poser.empty() ? QString() : valeurs::texte_ou_vide(a_poser.front(), "scenario");
    _finir(libelle(SCENARIOS(), premier) + QStringLiteral(" : enregistré."), ecriture);
}

// Replaces the weekly slot from `lundi` on without touching the weeks before it. Either the slot
// itself is changed, when it has no earlier week to preserve, or it is closed and a new one is
// created. Any refusal ends in the outer catch, which shows the reason and leaves the page open.
void PageChangement::_enregistrer_a_partir() {
    const Json ancien = creneau && creneau->is_object() ? *creneau : Json::object();
    const Json nouveau = nouveau_creneau();
    const QString id = valeurs::texte_ou_vide(ancien, "id");
    static const char* const CHAMPS[] = {"jour",       "heure_debut", "heure_fin",  "matiere",
                                         "enseignant", "salle",       "valable_du", "valable_au"};
    // Copies just the listed fields, so that the id, the version and the display labels of a
    // mirror row do not end up in the request. `corps` lets the creation add the class, which a
    // change of an existing slot leaves out.
    const auto du_creneau = [](const Json& source, Json corps = Json::object()) {
        for (const char* k : CHAMPS) corps[k] = valeurs::champ(source, k);
        return corps;
    };
    const QString RESSOURCE = QStringLiteral("creneaux");
    Ecriture ecriture(*ecran.client, *ecran.file, *miroir);
    const std::optional<QDate> debut_ancien = occurrences::jour_de(valeurs::champ(ancien, "valable_du"));
    try {
        // A slot starting on that very Monday falls in this branch too. A slot without a readable
        // start date goes to the other one, since earlier weeks may depend on it.
        if (debut_ancien && *debut_ancien >= lundi) {
            // No past week uses the old slot: it is changed in place.
            ecriture.modifier(RESSOURCE, id, du_creneau(nouveau), QStringLiteral("Créneau modifié"));
        } else {
            // The old slot ends on the Sunday: with a new start on Monday the 10th it is valid up
            // to the 9th, so the two periods touch without sharing a day.
            const QDate veille = lundi.addDays(-1);
            Json fermeture = du_creneau(ancien);
            fermeture["valable_au"] = json::utf8(iso(veille));
            // The old slot is closed before the new one is created, so that the two do not both
            // hold the same teacher and class at the same time. This order is also why a refused
            // creation has to be followed by a reopening.
            ecriture.modifier(RESSOURCE, id, fermeture, QStringLiteral("Créneau fermé au ") + iso(veille));
            try {
                ecriture.creer(RESSOURCE, du_creneau(nouveau, Json{{"classe", nouveau["classe"]}}),
                               QStringLiteral("Créneau à partir du ") + iso(lundi));
            } catch (const ErreurApi&) {
                // The old slot gets its own end back; a refusal of that replaces the first one.
                ecriture.modifier(RESSOURCE, id, du_creneau(ancien), QStringLiteral("Créneau rouvert"));
                // Passes the refusal on to the outer catch; without it the code would go on to
                // _finir and announce a change that was not made.
                throw;
            }
        }
    } catch (const ErreurApi& refus) {
        dire(QStringLiteral("L'établissement a répondu : ") + ressource::_raison(refus), QStringLiteral("erreur"));
        return;
    }
    _finir(QStringLiteral("L'emploi du temps change à partir du lundi ") + lundi_en_toutes_lettres(lundi) +
               QLatin1Char('.'),
           ecriture);
}

// ---- field builders ----

std::pair<QWidget*, QGridLayout*> PageChangement::_grille() {
    // Created without a parent: the stacked widget adopts it when _construire_les_scenarios adds
    // it, and the layout gives it the fields placed by _champ.
    auto* panneau = new QWidget;
    auto* grille = new QGridLayout(panneau);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(16);
    grille->setVerticalSpacing(6);
    return {panneau, grille};
}

void PageChangement::_champ(QGridLayout* grille, int rang, int colonne, const QString& libelle_, QWidget* widget,
                            int etendue) {
    auto* etiquette = new QLabel(libelle_);
    etiquette->setProperty("role", QStringLiteral("discret"));
    grille->addWidget(etiquette, 2 * rang, colonne, 1, etendue);
    grille->addWidget(widget, 2 * rang + 1, colonne, 1, etendue);
}

QLineEdit* PageChangement::_motif() {
    auto* champ = new QLineEdit;
    champ->setPlaceholderText(QStringLiteral("« M. Diallo en formation », « examen blanc »… (facultatif)"));
    champ->setMaxLength(200);
    return champ;
}

QDateEdit* PageChangement::_date(const QDate& jour_) {
    auto* champ = new QDateEdit;
    champ->setCalendarPopup(true);
    champ->setDisplayFormat(QStringLiteral("dddd dd/MM/yyyy"));
    // The value is set before the signal is connected, here as in the other field builders, so
    // that filling a field does not start a computation; only later edits do.
    champ->setDate(_qdate(jour_));
    connect(champ, &QDateEdit::dateChanged, this, [this] { actualiser(); });
    return champ;
}

QTimeEdit* PageChangement::_heure(const Json& valeur) {
    auto* champ = new QTimeEdit;
    champ->setDisplayFormat(QStringLiteral("HH:mm"));
    champ->setTime(_qtime(valeur));
    connect(champ, &QTimeEdit::timeChanged, this, [this] { actualiser(); });
    return champ;
}

namespace {

void remplir_le_choix(selecteur::Selecteur* choix, const std::vector<Json>& lignes, const char* cle_nom,
                      const QString& valeur) {
    // The first entry stands for "no choice": its data is empty, so donnee returns an empty string
    // and ou_nul makes it null in the rows.
    choix->addItem(QStringLiteral("—"), QString());
    for (const Json& l : lignes) {
        const QString id = valeurs::texte_ou_vide(l, "id");
        QString nom = valeurs::texte_ou_vide(l, cle_nom);
        // A record without a name is listed under its id, so that it can still be chosen.
        choix->addItem(nom.isEmpty() ? id : nom, id);
    }
    // A value missing from the list, such as a subject outside the level of the class, gives -1 in
    // findData and so falls back to the "—" entry at index 0.
    if (!valeur.isEmpty()) choix->setCurrentIndex(std::max(0, choix->findData(valeur)));
}

} // namespace

// The subjects are read through _matieres at the moment the panel is built, so they follow the
// value `classe` has then.
selecteur::Selecteur* PageChangement::_choix_matiere(const QString& valeur) {
    auto* choix = new selecteur::Selecteur(nullptr, QStringLiteral("Matière…"));
    remplir_le_choix(choix, _matieres(), "nom", valeur);
    connect(choix, &QComboBox::currentIndexChanged, this, [this] { actualiser(); });
    return choix;
}

selecteur::Selecteur* PageChangement::_choix_enseignant(const QString& valeur) {
    auto* choix = new selecteur::Selecteur(nullptr, QStringLiteral("Enseignant…"));
    remplir_le_choix(choix, enseignants, "nom_complet", valeur);
    connect(choix, &QComboBox::currentIndexChanged, this, [this] { actualiser(); });
    return choix;
}

QLineEdit* PageChangement::_salle(const QString& valeur) {
    auto* champ = new QLineEdit;
    champ->setText(valeur);
    champ->setPlaceholderText(QStringLiteral("Comme prévu"));
    connect(champ, &QLineEdit::textChanged, this, [this] { actualiser(); });
    return champ;
}

} // namespace emploi_souple
