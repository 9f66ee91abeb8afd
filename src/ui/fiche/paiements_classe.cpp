// The class payments tab: the summary pills, the notice, the chart of the months already due, the
// grid pupil × month and the year table, read once from the server or the read cache.
#include "ui/fiche/paiements_classe.h"

#include "api/client.h"
#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "ui/kit/ecran.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/occupation.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace paiements_classe {

// Shows the payments of one class as a month grid or a year table, with two exclusive buttons
// choosing the page of a stack. Each time the widget is shown, a load is queued on the event loop,
// but only the first one reads. The result goes to poser, which refills the pills, both tables and
// the chart, then adjusts the columns. The state tables translate the codes received into a label
// and a tone, and a notice line tells when the data is old, absent or empty.
const std::vector<Etat>& ETATS_DU_MOIS() {
    static const std::vector<Etat> e = {
        {QStringLiteral("soldee"), QStringLiteral("Payé"), QStringLiteral("ok")},
        {QStringLiteral("partielle"), QStringLiteral("Partiel"), QStringLiteral("alerte")},
        {QStringLiteral("retard"), QStringLiteral("Impayé"), QStringLiteral("erreur")},
        {QStringLiteral("a_venir"), QStringLiteral("À venir"), QStringLiteral("neutre")}};
    return e;
}

// The year has its own wording: "soldee" reads "Soldée" here and "Payé" for a month. Paid up and
// up to date share the same tone, so only the text tells them apart.
const std::vector<Etat>& ETATS_DE_L_ANNEE() {
    static const std::vector<Etat> e = {
        {QStringLiteral("soldee"), QStringLiteral("Soldée"), QStringLiteral("ok")},
        {QStringLiteral("a_jour"), QStringLiteral("À jour"), QStringLiteral("ok")},
        {QStringLiteral("retard"), QStringLiteral("En retard"), QStringLiteral("erreur")}};
    return e;
}

// Never fails: a code missing from the table is shown as it stands in a neutral tone, and an empty
// one becomes a dash. Looking up "partielle" among the year's states gives "partielle", neutral.
std::pair<QString, QString> etat_lisible(const std::vector<Etat>& table, const QString& code) {
    for (const Etat& e : table)
        if (e.code == code) return {e.texte, e.ton};
    return {code.isEmpty() ? QStringLiteral("\u2014") : code, QStringLiteral("neutre")};
}

QString francs(long long valeur) { return monnaie::francs(Json(valeur)); }

namespace {

// The order is a contract with _poser_annuel, which fills its cells by position.
const QStringList ENTETES_ANNUEL = {QStringLiteral("Élève"), QStringLiteral("Matricule"), QStringLiteral("Dû"),
                                    QStringLiteral("Versé"), QStringLiteral("Reste"),     QStringLiteral("Taux"),
                                    QStringLiteral("État")};

}  // namespace

// Builds the empty frame only; nothing is read until the widget is shown. The client may be null,
// which charger treats as being offline.
SituationDePaiement::SituationDePaiement(api::client::ClientApi* client_, cache::Cache* cache_, const QString& classe_,
                                         QWidget* parent)
    : QWidget(parent),
      client(client_),
      cache(cache_),
      classe(classe_) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 12, 0, 0);
    v->setSpacing(12);
    auto* barre = new QHBoxLayout;
    barre->setSpacing(8);
    bilan = new QHBoxLayout;
    bilan->setSpacing(8);
    barre->addLayout(bilan);
    barre->addStretch(1);
    // Must exist before the two _bascule calls, which register their button in it.
    groupe = new QButtonGroup(this);
    groupe->setExclusive(true);
    bouton_mois = _bascule(QStringLiteral("Par mois"), 0);
    bouton_annee = _bascule(QStringLiteral("Sur l'année"), 1);
    barre->addWidget(bouton_mois);
    barre->addWidget(bouton_annee);
    v->addLayout(barre);
    avis = new QLabel(this);
    avis->setObjectName(QStringLiteral("SousTitre"));
    avis->setTextFormat(Qt::PlainText);
    avis->setWordWrap(true);
    avis->hide();
    v->addWidget(avis);
    // Holds the chart's place between the notice and the tables, and stays empty until there is
    // data.
    graphique = new QHBoxLayout;
    graphique->setContentsMargins(0, 0, 0, 0);
    v->addLayout(graphique);
    pile = new QStackedWidget(this);
    grille = new QTableWidget(pile);
    annuel = new QTableWidget(pile);
    pile->addWidget(grille);
    pile->addWidget(annuel);
    v->addWidget(pile, 1);
    // The year table has fixed columns and is dressed once here. The grid waits for _poser_grille,
    // since its columns are the months received.
    tableau::habiller(annuel, ENTETES_ANNUEL, 0);
    // setChecked does not emit clicked, so montrer is not called; the stack already stands on its
    // first page.
    bouton_mois->setChecked(true);
}

// Connected to clicked rather than toggled, so the setChecked done by montrer does not call it
// back.
QPushButton* SituationDePaiement::_bascule(const QString& texte, int page) {
    auto* b = new QPushButton(texte, this);
    b->setCheckable(true);
    b->setProperty("role", QStringLiteral("discret"));
    connect(b, &QPushButton::clicked, this, [this, page] { montrer(page); });
    groupe->addButton(b, page);
    return b;
}

// Also sets the button, so that a call from code keeps the pair in step with the page. Any value
// other than 0 shows the year.
void SituationDePaiement::montrer(int page) {
    pile->setCurrentIndex(page == 0 ? 0 : 1);
    (page == 0 ? bouton_mois : bouton_annee)->setChecked(true);
    _ajuster();
}

void SituationDePaiement::charger() {
    if (charge) return;
    // Set before the read, so a failed attempt counts as well: later showings keep the notice and
    // do not ask again.
    charge = true;
    std::pair<api::etablissement::SituationClasse, api::enseignant::Provenance> lu;
    try {
        // A missing client takes the same path as a lost connection. It is thrown before the
        // counter, so lectures counts only the reads really attempted.
        if (!client) throw HorsLigne(JAMAIS_LUE);
        ++lectures;
        lu = api::etablissement::paiements_classe(*client, cache, classe);
    } catch (const ErreurApi& e) {
        // Here the server did answer, with a refusal whose message is passed on; the other handler
        // is for no answer and nothing kept. Both return before poser, leaving the tables empty.
        _dire(QStringLiteral("L'établissement a répondu : ") + e.message());
        return;
    } catch (const HorsLigne&) {
        _dire(JAMAIS_LUE);
        return;
    }
    // Written before poser on purpose: for a class without pupils, poser replaces this text with
    // its own notice.
    if (!lu.second.en_ligne()) _dire(DERNIERE_LECTURE + lu.second.libelle() + QLatin1Char('.'));
    poser(lu.first);
}

void SituationDePaiement::_dire(const QString& texte) {
    avis->setText(texte);
    avis->setVisible(!texte.isEmpty());
}

// Each part replaces what it showed before, so this can be called again with a new situation. The
// adjustment comes last because it needs the filled tables.
void SituationDePaiement::poser(const api::etablissement::SituationClasse& s) {
    situation = s;
    _poser_bilan(s);
    _poser_grille(s);
    _poser_annuel(s);
    _poser_graphique(s);
    if (s.eleves.isEmpty()) _dire(SANS_ELEVE);
    _ajuster();
}

void SituationDePaiement::_poser_bilan(const api::etablissement::SituationClasse& s) {
    // takeAt detaches the item without deleting anything, so the item is deleted here and its
    // widget is left to the event loop.
    while (QLayoutItem* item = bilan->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    bilan->addWidget(
        new widgets::Pastille(QString::number(s.a_jour) + QStringLiteral(" à jour"), QStringLiteral("ok")));
    // Zero has its own tone: nobody late is neutral, and nothing left to pay is ok.
    bilan->addWidget(new widgets::Pastille(QString::number(s.en_retard) + QStringLiteral(" en retard"),
                                           s.en_retard != 0 ? QStringLiteral("erreur") : QStringLiteral("neutre")));
    bilan->addWidget(new widgets::Pastille(QStringLiteral("Reste ") + francs(s.reste),
                                           s.reste != 0 ? QStringLiteral("alerte") : QStringLiteral("ok")));
}

void SituationDePaiement::_poser_graphique(const api::etablissement::SituationClasse& s) {
    // Emptied before the test, so a situation with nothing to draw does not keep the previous
    // chart.
    ecran::EcranMetier::vider(graphique);
    const series::Donnees donnees = series::paiements_de_la_classe(s.colonnes, s.eleves);
    if (donnees.vide()) return;
    graphiques::Toile* vue = graphiques::dessiner(QStringLiteral("empile"), donnees.libelles, donnees.barres,
                                                  donnees.courbes, QString(), donnees.unite);
    vue->setMinimumHeight(220);
    vue->setMaximumHeight(240);
    graphique->addWidget(vue);
}

void SituationDePaiement::_poser_grille(const api::etablissement::SituationClasse& s) {
    // Column 0 is the pupil and the months follow: ten months give eleven columns.
    QStringList libelles{QStringLiteral("Élève")};
    for (const auto& [libelle, echu] : s.colonnes) libelles << libelle;
    tableau::habiller(grille, libelles, 0);
    grille->setRowCount(static_cast<int>(s.eleves.size()));
    for (int r = 0; r < s.eleves.size(); ++r) {
        const api::etablissement::ElevePaye& e = s.eleves[r];
        tableau::poser_cellule(grille, r, 0, tableau::Cellule{.texte = e.nom, .fort = true});
        // Column k shows month k - 1 because of the name column. Both bounds matter: with ten
        // columns and a pupil who has eight months, columns 1 to 8 are filled and the last two are
        // left alone.
        for (int k = 1; k <= e.mois.size() && k <= s.colonnes.size(); ++k) {
            const api::etablissement::MoisPaye& m = e.mois[k - 1];
            // A month to come, or outside his stay (before his arrival, after his departure): a dash.
            if (m.etat == QLatin1String("a_venir") || m.etat == QLatin1String("hors_sejour")) {
                tableau::poser_cellule(grille, r, k, tableau::Cellule{.texte = QStringLiteral("\u2014"), .fixe = true});
            } else {
                const auto [texte, ton] = etat_lisible(ETATS_DU_MOIS(), m.etat);
                tableau::poser_cellule(grille, r, k, tableau::Cellule{.texte = texte, .ton = ton});
            }
            // Comes after the cell is placed, since item returns null for a cell never set. Dashed
            // months get the tooltip too.
            grille->item(r, k)->setToolTip(s.colonnes[k - 1].first + QStringLiteral(" : versé ") + francs(m.verse) +
                                           QStringLiteral(" sur ") + francs(m.du));
        }
    }
    tableau::aligner_entete(grille, std::vector<tableau::Cellule>(static_cast<std::size_t>(libelles.size())));
}

void SituationDePaiement::_poser_annuel(const api::etablissement::SituationClasse& s) {
    annuel->setRowCount(static_cast<int>(s.eleves.size()));
    std::vector<tableau::Cellule> premiere;
    for (int r = 0; r < s.eleves.size(); ++r) {
        const api::etablissement::ElevePaye& e = s.eleves[r];
        auto [texte, ton] = etat_lisible(ETATS_DE_L_ANNEE(), e.etat);
        // The number of months replaces the general label, as in "3 mois en retard"; with a count
        // of zero the label "En retard" stays.
        if (e.etat == QLatin1String("retard") && e.en_retard != 0)
            texte = QString::number(e.en_retard) + QStringLiteral(" mois en retard");
        const std::vector<tableau::Cellule> cellules = {
            {.texte = e.nom, .fort = true},
            {.texte = e.matricule, .code = true},
            {.texte = francs(e.du), .nombre = true},
            {.texte = francs(e.verse), .nombre = true},
            {.texte = e.reste == 0 ? QStringLiteral("\u2014") : francs(e.reste), .nombre = true},
            {.texte = QString::number(e.taux) + QStringLiteral(" %"), .nombre = true},
            {.texte = texte, .ton = ton}};
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c)
            tableau::poser_cellule(annuel, r, c, cellules[static_cast<std::size_t>(c)]);
        // The first row serves as the model for aligning the headers. With no pupil there is no
        // model and they are left as they were.
        if (r == 0) premiere = cellules;
    }
    if (!premiere.empty()) tableau::aligner_entete(annuel, premiere);
}

void SituationDePaiement::_ajuster() {
    // The grid has no column until data arrives, and an empty table has no content to measure, so
    // both cases are skipped.
    for (QTableWidget* t : {grille, annuel})
        if (t->rowCount() > 0 && t->columnCount() > 0) tableau::ajuster(t, 0);
}

void SituationDePaiement::showEvent(QShowEvent* evenement) {
    QWidget::showEvent(evenement);
    // The zero delay lets the show event finish before the read starts. With this as context, the
    // call is dropped if the widget is destroyed in between.
    QTimer::singleShot(0, this, &SituationDePaiement::_charger_sous_la_pastille);
}

void SituationDePaiement::_charger_sous_la_pastille() {
    occupation::occupe(this, QStringLiteral("Lecture des paiements…"), [this] { charger(); });
    // Needed on later showings too: charger then returns at once, and only the columns are fitted
    // again.
    _ajuster();
}

}  // namespace paiements_classe
