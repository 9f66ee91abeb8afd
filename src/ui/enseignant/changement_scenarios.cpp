/*
 * Builds the scenario part of the lesson change page: a row of buttons, one panel per scenario in
 * a stack, and below them the day's preview, the conflict text and the two closing buttons. The
 * panels are all created up front, each filled from `occurrence`, `creneau`, `classe` and `jour`,
 * and their input widgets are kept in members of the page. Choosing a scenario then just swaps the
 * visible panel and calls actualiser(), which the hour, date, room, subject and teacher fields
 * also call on each change. The small builders at the end set a field's first value before
 * connecting it, so that filling a panel does not refresh a page still being built.
 */
#include "ui/enseignant/changement.h"
#include "ui/enseignant/changement_interne.h"

#include "regles/emploi/occurrences.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/enseignant/creneau.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace emploi_souple {

using namespace interne;

namespace {

// A style sheet rule that selects on a dynamic property is evaluated when the widget is polished.
// After the "role" property changes, the widget has to be unpolished and polished again or it
// keeps its old look.
void repolir(QWidget* widget) {
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

}  // namespace

// ---- the page: scenario view ----

void PageChangement::_construire_les_scenarios(bool ajout) {
    pile = new QStackedWidget(this);
    // The scenarios flow onto a second line on a narrow window rather than widen the page.
    auto* boutons = new QWidget(this);
    auto* rangee = new widgets::DispositionFluide(boutons, 6);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setAlignment(Qt::AlignLeft);
    const Paires choix =
        ajout ? Paires{{QStringLiteral("ajouter"), QStringLiteral("Ajouter un cours")}} : SCENARIOS_DU_COURS();
    for (const auto& [cle, texte] : choix) {
        // The recurring change is prefilled from the weekly slot and ends it, so a lesson without
        // one does not get this button or its panel.
        if (cle == QStringLiteral("a_partir") && !creneau) continue;
        auto* b = new QPushButton(texte, this);
        b->setCheckable(true);
        b->setProperty("role", QStringLiteral("discret"));
        // The lambda needs its own copy of the key: `cle` refers into `choix`, which no longer
        // exists when the button is clicked.
        const QString k = cle;
        connect(b, &QPushButton::clicked, this, [this, k] { choisir(k); });
        rangee->addWidget(b);
        scenarios.append({cle, b});
        // Each panel is built now, not on first use, so the members its builder sets exist before
        // choisir() can run actualiser().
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
    // An addition has its one scenario; a lesson opens with no change chosen (a save then writes
    // nothing and says what to choose), its panel stack empty until one is.
    if (ajout && !scenarios.isEmpty()) {
        // This first choice comes last on purpose: choisir() runs actualiser(), so the preview,
        // the conflict label and the save button are created above it.
        choisir(scenarios.front().first);
    } else {
        // A QStackedWidget shows the first page it was given, which here would be a scenario
        // nobody chose. An empty page is made current instead, and the zero height keeps the stack
        // from taking room; choisir() sets a real height later.
        auto* rien = new QWidget(pile);
        pile->addWidget(rien);
        pile->setCurrentWidget(rien);
        pile->setFixedHeight(0);
        // The day as it is: the lesson on its tracks, nothing proposed.
        _aide_du_jour(jour, occurrence.is_object() ? occurrence : Json::object());
    }
}

// Makes `cle` the current scenario. The buttons are checkable but belong to no exclusive group, so
// the loop keeps a single one checked; it also checks again the active button, which a second
// click would have switched off.
void PageChangement::choisir(const QString& cle) {
    scenario = cle;
    for (const auto& [k, b] : scenarios) {
        b->setChecked(k == cle);
        role::poser(b, k == cle ? role::PRINCIPAL : QStringLiteral("discret"));
        repolir(b);
    }
    // An unknown key gives a null pointer here, and the stack then keeps the page and height it
    // had.
    if (QWidget* panneau = panneaux.value(cle)) {
        pile->setCurrentWidget(panneau);
        // A stack asks for the height of its tallest page. Without this line the single reason
        // field of a cancellation would sit in the space needed by the 150-pixel list of
        // replacements.
        pile->setFixedHeight(panneau->sizeHint().height());
    }
    dire(QString());
    actualiser();
}

// Maps a scenario key to its builder. A key with no builder gets an empty grid panel, so the
// caller can put the result in the stack without testing for null.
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

// Splits the teachers into free and busy by comparing the hours of this lesson with the other
// occupations of the day. The lesson's usual teacher is left out, since nobody replaces himself.
void PageChangement::_remplir_remplacants() {
    const Json cours = occurrence.is_object() ? occurrence : Json::object();
    const QString propre = valeurs::texte_ou_vide(cours, "creneau");
    const occurrences::Lignes du_jour = occurrences::occupations_du_jour(
        creneaux_ecole, changements_ecole, jour, propre.isEmpty() ? std::nullopt : std::optional<QString>(propre));
    const QString titulaire = valeurs::texte_ou_vide(cours, "enseignant");
    const Json& debut = valeurs::champ(cours, "heure_debut");
    const Json& fin = valeurs::champ(cours, "heure_fin");
    // Hours that do not read make nobody busy.
    const bool heures_lues = occurrences::heure_de(debut) && occurrences::heure_de(fin);
    // The teachers in the order of their names, each with the first lesson that keeps them busy.
    std::vector<const Json*> libres;
    // Both lists hold pointers into `enseignants` and `du_jour`, so neither container may change
    // before the items have been written below.
    std::vector<std::pair<const Json*, const Json*>> pris;
    for (const Json& e : enseignants) {
        const QString id = valeurs::texte_ou_vide(e, "id");
        if (id == titulaire) continue;
        const Json* occupe = nullptr;
        for (const Json& o : du_jour)
            if (heures_lues && valeurs::texte_ou_vide(o, "enseignant") == id &&
                occurrences::se_chevauchent(debut, fin, valeurs::champ(o, "heure_debut"),
                                            valeurs::champ(o, "heure_fin"))) {
                // One overlapping lesson is enough to make the teacher busy, and it is the one the
                // list will name, so the search stops there.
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
        // The teacher's identifier travels with the row; the text is for reading and may show the
        // same name twice.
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
        // Busy teachers stay visible, with the class and hours that hold them, but without these
        // two flags a click cannot select them.
        item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        liste_remplacants->addItem(item);
    }
}

QWidget* PageChangement::_panneau_autre_cours() {
    auto [panneau, grille] = _grille();
    matiere_autre = _choix_matiere();
    // The lesson's present teacher is preselected, so a change of subject alone needs no second
    // choice.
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
    // dayOfWeek() counts from 1 on Monday. A Friday gives rank 4 and moves one day, to Saturday; a
    // Saturday gives rank 5 and moves two, over the Sunday.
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

// Lists the lessons of the same class, in the same week, that this one can be exchanged with. Each
// row must be an unchanged lesson that differs from this one in subject or teacher.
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
    // The week runs from Monday to Saturday, hence the five days added: a lesson on Wednesday the
    // 14th searches from the 12th to the 17th.
    const QDate debut = occurrences::lundi_de(jour);
    occurrences::Lignes de_la_classe;
    for (const Json& c : creneaux_ecole)
        if (valeurs::texte_ou_vide(c, "classe") == classe) de_la_classe.push_back(c);
    _semaine = occurrences::occurrences(de_la_classe, changements_ecole, debut, debut.addDays(5), QStringList{classe});
    const QString propre = valeurs::texte_ou_vide(o, "creneau");
    const QString matiere = valeurs::texte_ou_vide(o, "matiere");
    const QString enseignant = valeurs::texte_ou_vide(o, "enseignant");
    for (const Json& a : _semaine) {
        const QString son_creneau = valeurs::texte_ou_vide(a, "creneau");
        // A lesson already changed that week, or one that comes from no weekly slot, is not
        // offered for an exchange.
        if (valeurs::texte_ou_vide(a, "statut") != QStringLiteral("normal") || son_creneau.isEmpty()) continue;
        const std::optional<QDate> le = occurrences::jour_de(valeurs::champ(a, "date"));
        // Leaves out the lesson being changed. A date that does not read is an empty optional,
        // which never equals `jour`, so such a row is not mistaken for it.
        if (son_creneau == propre && le == jour) continue;
        // With the same subject and the same teacher on both sides, the exchange would change
        // nothing.
        if (valeurs::texte_ou_vide(a, "matiere") == matiere && valeurs::texte_ou_vide(a, "enseignant") == enseignant)
            continue;
        // When the date does not read, the index is -1 and value() returns an empty string, where
        // at() would be out of range.
        QString texte = JOURS_LIBELLES.value(le ? le->dayOfWeek() - 1 : -1) + QLatin1Char(' ') +
                        (le ? QString::number(le->day()) : QString()) + SEPARATEUR +
                        occurrences::hhmm(valeurs::champ(a, "heure_debut")) + TIRET +
                        occurrences::hhmm(valeurs::champ(a, "heure_fin")) + SEPARATEUR;
        const QString nom_matiere = valeurs::texte_ou_vide(a, "matiere_nom");
        texte += nom_matiere.isEmpty() ? QStringLiteral("Cours") : nom_matiere;
        if (const QString qui = valeurs::texte_ou_vide(a, "enseignant_nom"); !qui.isEmpty()) texte += SEPARATEUR + qui;
        auto* item = new QListWidgetItem(texte);
        // The row carries a copy of the whole occurrence, so whoever reads the choice needs
        // neither the text nor the row's position in `_semaine`. QVariant can hold it thanks to
        // the Json metatype declared in changement_interne.h.
        item->setData(Qt::UserRole, QVariant::fromValue(a));
        liste_echange->addItem(item);
    }
    if (liste_echange->count() == 0) {
        // The explanatory row has no flags and no data: it cannot be selected, and its
        // Qt::UserRole is an invalid QVariant.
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
    // findData() returns -1 when the page's class is not in the list; max() then falls back to the
    // first row. The connection comes after this, because _sur_classe_ajout() would otherwise run
    // before the fields below exist.
    if (classe_ajout->count() > 0) classe_ajout->setCurrentIndex(std::max(0, classe_ajout->findData(classe)));
    connect(classe_ajout, &QComboBox::currentIndexChanged, this, &PageChangement::_sur_classe_ajout);

    date_ajout = _date(jour);
    const QTime debut = _qtime(json::utf8(_heure_ajout));
    debut_ajout = _heure(json::utf8(debut.toString(QStringLiteral("HH:mm"))));
    // The lesson is proposed for one hour: 08:30 gives 09:30. The hour stops at 23, because QTime
    // has no hour 24 and would be invalid.
    fin_ajout =
        _heure(json::utf8(QTime(std::min(debut.hour() + 1, 23), debut.minute()).toString(QStringLiteral("HH:mm"))));
    // The subjects and the room of the class the page was opened with.
    matiere_ajout = _choix_matiere();
    enseignant_ajout = _choix_enseignant();
    QString salle;
    if (!classe.isEmpty() && miroir)
        if (const std::optional<Json> ligne = miroir->lire(QStringLiteral("classes"), classe))
            salle = valeurs::texte_ou_vide(*ligne, "salle");
    salle_ajout = _salle(salle);
    // An added lesson has no planned room to fall back on, so the "Comme prévu" hint set by
    // _salle() is removed.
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
    // The box may stand on its first row because the page's class was not found, so `classe` is
    // set to what is shown. This waits until the subjects and the room have been read for the
    // former value.
    if (classe_ajout->currentIndex() >= 0) classe = classe_ajout->currentData().toString();
    return panneau;
}

// Reads the box rather than the index it receives. With no row selected, `classe` becomes empty
// instead of keeping the previous class.
void PageChangement::_sur_classe_ajout(int) {
    classe = classe_ajout && classe_ajout->currentIndex() >= 0 ? classe_ajout->currentData().toString() : QString();
    actualiser();
}

// Prefills everything from the weekly slot, not from `occurrence`: a change made for this one day
// must not pass into the lesson of the following weeks.
QWidget* PageChangement::_panneau_a_partir() {
    auto [panneau, grille] = _grille();
    const Json ancien = creneau && creneau->is_object() ? *creneau : Json::object();
    // The change starts on the Monday of the displayed week, not on `jour` itself; `lundi` is kept
    // in the page and named in the sentence below.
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
    // The sentence takes grid row 0 directly. _champ() turns rank 1 into grid rows 2 and 3, so the
    // fields start at rank 1 and do not cover it.
    grille->addWidget(texte_a_partir, 0, 0, 1, 4);

    jour_a_partir = new QComboBox;
    // The row shows the label and carries the key of the same index, so JOURS_LIBELLES and
    // occurrences::JOURS must keep the same order, with at least as many labels as keys.
    for (int i = 0; i < occurrences::JOURS.size(); ++i)
        jour_a_partir->addItem(JOURS_LIBELLES.at(i), occurrences::JOURS.at(i));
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

// Returns the subjects taught at the level of the current class. It falls back to the whole list
// when there is no class, no level, or no subject recorded for that level, so the choice is not
// left empty for lack of settings.
std::vector<Json> PageChangement::_matieres() const {
    if (!miroir) return {};
    std::vector<Json> toutes = miroir->lister(QStringLiteral("matieres"), {}, Json(), QStringLiteral("nom"));
    std::optional<Json> ligne;
    if (!classe.isEmpty()) ligne = miroir->lire(QStringLiteral("classes"), classe);
    const QString niveau = ligne ? valeurs::texte_ou_vide(*ligne, "niveau") : QString();
    if (niveau.isEmpty()) return toutes;
    QSet<QString> du_niveau;
    for (const Json& l : miroir->lister(QStringLiteral("matieres-niveau"), {}, Json{{"niveau", json::utf8(niveau)}}))
        du_niveau.insert(valeurs::texte_ou_vide(l, "matiere"));
    std::vector<Json> gardees;
    // Filtering `toutes`, instead of reading the subjects one by one from the level's rows, keeps
    // the order in which the subjects were listed.
    for (const Json& m : toutes)
        if (du_niveau.contains(valeurs::texte_ou_vide(m, "id"))) gardees.push_back(m);
    return gardees.empty() ? toutes : gardees;
}

// ---- field builders ----

std::pair<QWidget*, QGridLayout*> PageChangement::_grille() {
    // Created without a parent; the stack takes ownership when _construire_les_scenarios() adds
    // the panel to it.
    auto* panneau = new QWidget;
    auto* grille = new QGridLayout(panneau);
    grille->setContentsMargins(0, 0, 0, 0);
    grille->setHorizontalSpacing(16);
    grille->setVerticalSpacing(6);
    return {panneau, grille};
}

// Places a label above its field. Each rank uses two grid rows, so rank 1 fills rows 2 and 3, and
// both widgets span `etendue` columns. Adding them to the grid also gives them the panel as
// parent, which is why the builders create fields without one.
void PageChangement::_champ(QGridLayout* grille, int rang, int colonne, const QString& libelle_, QWidget* widget,
                            int etendue) {
    auto* etiquette = new QLabel(libelle_);
    etiquette->setProperty("role", QStringLiteral("discret"));
    grille->addWidget(etiquette, 2 * rang, colonne, 1, etendue);
    grille->addWidget(widget, 2 * rang + 1, colonne, 1, etendue);
}

// Unlike the other field builders, this one connects nothing: typing a reason does not run
// actualiser().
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
    // The date is set before the signal is connected; the other way round, actualiser() would run
    // while the panel's remaining fields are still to be created.
    champ->setDate(_qdate(jour_));
    connect(champ, &QDateEdit::dateChanged, this, [this] { actualiser(); });
    return champ;
}

QTimeEdit* PageChangement::_heure(const Json& valeur) {
    auto* champ = new QTimeEdit;
    champ->setDisplayFormat(QStringLiteral("HH:mm"));
    champ->setTime(_qtime(valeur));
    gestes_champs::saisir_apres_un_clic(champ);
    connect(champ, &QTimeEdit::timeChanged, this, [this] { actualiser(); });
    return champ;
}

namespace {

// The first row, with empty data, stands for no choice. A `valeur` that is not among the rows
// gives -1 from findData() and so lands on that row, not on somebody else's entry.
void remplir_le_choix(selecteur::Selecteur* choix, const std::vector<Json>& lignes, const char* cle_nom,
                      const QString& valeur) {
    choix->addItem(QStringLiteral("—"), QString());
    for (const Json& l : lignes) {
        const QString id = valeurs::texte_ou_vide(l, "id");
        QString nom = valeurs::texte_ou_vide(l, cle_nom);
        choix->addItem(nom.isEmpty() ? id : nom, id);
    }
    if (!valeur.isEmpty()) choix->setCurrentIndex(std::max(0, choix->findData(valeur)));
}

}  // namespace

// The list depends on `classe` at the moment of the call, through _matieres(), so the class must
// be set before the panel is built.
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

// An empty field shows "Comme prévu"; the panels for an added lesson and for a recurring change
// remove that hint after the call.
QLineEdit* PageChangement::_salle(const QString& valeur) {
    auto* champ = new QLineEdit;
    champ->setText(valeur);
    champ->setPlaceholderText(QStringLiteral("Comme prévu"));
    connect(champ, &QLineEdit::textChanged, this, [this] { actualiser(); });
    return champ;
}

}  // namespace emploi_souple
