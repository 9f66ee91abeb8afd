// The pay screen: the month's estimate at the top, the closed payslips below with their chart,
// and the two gestures on a payslip, its line page and its PDF.
#include "ui/paie/paie.h"
#include "socle/valeurs.h"

#include "api/client.h"
#include "regles/series/series.h"
#include "socle/erreurs.h"
#include "socle/monnaie.h"
#include "stockage/miroir.h"
#include "ui/kit/document.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

namespace ui::paie {

namespace {

// A key of an object, null when absent or when the value is no object.
const Json& cle(const Json& objet, const char* nom) { return valeurs::champ(objet, nom); }

// A number read from a JSON value: a number, or a text that reads as one; 0 otherwise.
double en_nombre(const Json& valeur) {
    if (valeur.is_number()) return valeur.get<double>();
    if (valeur.is_string()) {
        bool ok = false;
        const double x = json::qstring(valeur.get<std::string>()).trimmed().toDouble(&ok);
        return ok ? x : 0.0;
    }
    return 0.0;
}

}  // namespace

// Rounding the whole duration to minutes first means the minutes part cannot show 60: 1.999 hours
// is 119.94 minutes, rounded to 120, shown as "2 h". Likewise 1.5 gives "1 h 30" and 2.0 gives "2
// h".
QString en_heures(double heures) {
    const double arrondi = std::nearbyint(heures * 60.0);
    // Infinite, NaN or huge values would not survive the conversion to an integer, so they are
    // written in general notation instead.
    if (!std::isfinite(arrondi) || std::fabs(arrondi) >= 9.0e15) return QString::number(heures, 'g', 6) + " h";
    const long long minutes = static_cast<long long>(arrondi);
    const long long reste = minutes < 0 ? -minutes : minutes;
    // The sign is written apart because the hours alone can lose it: -0.25 is -15 minutes, whose
    // hours part is 0, and must read "-0 h 15".
    QString t = (minutes < 0 ? QStringLiteral("-") : QString()) + QString::number(reste / 60) + QStringLiteral(" h");
    // Minutes are padded to two digits, so 65 minutes read "1 h 05".
    if (reste % 60 != 0) t += QStringLiteral(" %1").arg(reste % 60, 2, 10, QLatin1Char('0'));
    return t;
}

// Accepts an integer or a text holding one, so 3 and " 03 " both give 3. Anything else gives 0,
// including 13, a month's name or a fractional number; callers can therefore use the result both
// as a test and as an index into MOIS.
int numero_du_mois(const Json& mois) {
    long long m = 0;
    if (mois.is_number_integer()) {
        m = mois.get<long long>();
    } else if (mois.is_string()) {
        bool ok = false;
        m = json::qstring(mois.get<std::string>()).trimmed().toLongLong(&ok);
        if (!ok) m = 0;
    }
    return m >= 1 && m <= 12 ? static_cast<int>(m) : 0;
}

// Builds the empty screen and its connections; the data comes later through peupler(). The two
// zones stay in place for good while their layouts are emptied and refilled at each load.
EcranPaie::EcranPaie(api::client::ClientApi* client, const capacites::Capacites* capacites, cache::Cache* cache,
                     QWidget* parent)
    : EcranMetier(TITRE, client, capacites, cache, parent),
      haut(new QHBoxLayout),
      graphique(new QHBoxLayout),
      zone_estimation(new QWidget(contenu)),
      zone_net(new QWidget(contenu)),
      titre_bulletins(new QLabel(BULLETINS, this)),
      tableau(new QTableWidget(0, static_cast<int>(COLONNES.size()), this)) {
    zone_estimation->setLayout(haut);
    zone_net->setLayout(graphique);
    for (QBoxLayout* rangee : {static_cast<QBoxLayout*>(haut), static_cast<QBoxLayout*>(graphique)}) {
        rangee->setContentsMargins(0, 0, 0, 0);
        rangee->setSpacing(18);
    }
    titre_bulletins->setObjectName(QStringLiteral("TitreCarte"));
    tableau->setObjectName(QStringLiteral("TableauPaie"));
    poser_tableau_principal(tableau);
    tableau::habiller(tableau, COLONNES);
    // The clicked cell is ignored because voir_le_detail() reads the selection, as it does for the
    // Return key.
    connect(tableau, &QTableWidget::cellDoubleClicked, this, [this](int, int) { voir_le_detail(); });
    // Each request builds a new menu, so it is told to delete itself on closing. The attribute is
    // set here and not in menu_contextuel(), whose other callers keep control of the menu's life.
    // The point is in viewport coordinates and must be mapped to the screen.
    widgets::clavier_du_tableau(
        tableau, [this] { voir_le_detail(); },
        [this](const QPoint& point) {
            widgets::MenuContextuel* menu = menu_contextuel(point);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->ouvrir(tableau->viewport()->mapToGlobal(point));
        });
    corps->addWidget(zone_estimation);
    corps->addWidget(zone_net);
    corps->addWidget(titre_bulletins);
    corps->addWidget(tableau, 1);
    // Neither has a fold: on a short screen the payslips' first rows come first, the estimate then
    // the chart below them.
    poser_vue_d_ensemble(zone_estimation, nullptr, std::nullopt, true);
    poser_vue_d_ensemble(zone_net, nullptr, std::nullopt, true);
}

// The estimate handles its own API and offline errors, so the payslips are still read after such a
// failure. Both steps emit `reseau`; the payslips come last, so when they load, theirs is the last
// state announced.
void EcranPaie::peupler(const ecran::Demande&) {
    _mois_courant();
    _bulletins();
}

// ---- The estimate ----------------------------------------------------------------------------

QString EcranPaie::_explication(const api::enseignant::RecapHeures& recap) {
    // The text opens with the validated hours and the hourly rate: 42.5 hours begin as "42 h 30
    // validées × ".
    QString texte = en_heures(recap.heures_validees) + QStringLiteral(" validées × ") +
                    _somme(Json(recap.taux_horaire)) + QLatin1Char(' ') + monnaie::symbole_long();
    const Json& attente = cle(recap.par_statut, "en_attente");
    // A missing or malformed "en_attente" entry counts as zero hours, and zero leaves the phrase
    // out. With 3.25 hours pending, " · 3 h 15 encore à valider" is added.
    const double en_attente = attente.is_object() ? en_nombre(cle(attente, "heures")) : 0.0;
    if (en_attente != 0.0) texte += QStringLiteral(" · ") + en_heures(en_attente) + QStringLiteral(" encore à valider");
    return texte + QStringLiteral("\nEstimation : la paie est arrêtée par l'établissement.");
}

// Loads the hours recap and draws one estimate card from it, or none. The row is emptied before
// the read, so a failed load cannot leave the previous estimate on screen as if it were current.
void EcranPaie::_mois_courant() {
    vider(haut);
    std::optional<std::pair<api::enseignant::RecapHeures, api::enseignant::Provenance>> lu;
    try {
        lu = api::enseignant::recap_heures(*client, 0, 0, cache);
    } catch (const ErreurApi&) {
        // An API error leaves the row empty and the network state unannounced; being offline with
        // nothing to show is announced just below.
        return;
    } catch (const HorsLigne&) {
        Q_EMIT reseau(false, ecran::AUCUNE_DONNEE);
        return;
    }
    const auto& [recap, provenance] = *lu;
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    // Without an hourly rate there is nothing to multiply, so a zero rate is treated like a
    // salaried contract: the subtitle explains and no card is drawn.
    if (recap.type_contrat == QStringLiteral("salarie") || recap.taux_horaire == 0) {
        preciser(SALARIE);
        return;
    }
    // A card drawn says the pay is counted by the hour: a subtitle of an earlier salaried load goes.
    preciser(QString());
    // MOIS is indexed by the month number itself, so index 0 is refused along with those past the
    // end. Such a month is shown as its bare number.
    const QString mois = recap.mois > 0 && recap.mois < static_cast<long long>(MOIS.size())
                             ? MOIS[static_cast<std::size_t>(recap.mois)]
                             : QString::number(recap.mois);
    // The card's figure is grouped as the other screens' figure cards group theirs, by the narrow
    // no-break space: an ordinary space at that size reads as two.
    QString estime = _somme(Json(recap.montant_estime));
    estime.replace(QLatin1Char(' '), QChar(0x202F));
    auto* carte = new widgets::CarteChiffre(mois + QLatin1Char(' ') + QString::number(recap.annee), estime,
                                            monnaie::symbole_long(), _explication(recap));
    carte->setObjectName(QStringLiteral("CarteEstimation"));
    carte->setMinimumWidth(LARGEUR_CARTE);
    haut->addWidget(carte);
    // The stretch takes the spare width, which keeps the card on the left.
    haut->addStretch(1);
}

// ---- The closed payslips ---------------------------------------------------------------------

QString EcranPaie::_ton(const QString& statut) {
    // The tone depends on the status code and not on its displayed label. A code absent from TONS
    // gets the neutral tone.
    for (const auto& [code, ton] : TONS)
        if (code == statut) return ton;
    return QStringLiteral("neutre");
}

// A month that numero_du_mois() recognises, such as 3 or "03", is replaced by its name; any other
// keeps its own text. Trimming removes the joining space when the month or the year is missing.
QString EcranPaie::_periode(const Json& fiche) {
    const Json& mois = cle(fiche, "mois");
    const QString annee = _forme_texte(cle(fiche, "annee"));
    QString nom = _forme_texte(mois);
    if (const int m = numero_du_mois(mois)) nom = MOIS[static_cast<std::size_t>(m)];
    return (nom + QLatin1Char(' ') + annee).trimmed();
}

// Reads the payslips, then redraws the chart and the table from the same list. Errors of the read
// are not caught here: they reach the caller of peupler() before anything is replaced, so the
// earlier rows and chart remain.
void EcranPaie::_bulletins() {
    const auto [lues, provenance] = api::enseignant::fiches_paie(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    // Row i of the table shows fiches[i], and the gestures index this list with the selected row.
    // Whatever reorders one must reorder the other.
    fiches = lues;
    _dessiner_le_net(fiches);
    // Set before the empty test, so an empty list also removes the rows of an earlier load.
    tableau->setRowCount(static_cast<int>(fiches.size()));
    if (fiches.isEmpty()) {
        titre_bulletins->setText(AUCUN_BULLETIN);
        return;
    }
    titre_bulletins->setText(BULLETINS);
    for (int i = 0; i < fiches.size(); ++i) {
        const Json& f = fiches.at(i);
        const QString statut = _forme_texte(cle(f, "statut"));
        const QString libelle = _forme_texte(cle(f, "statut_display"));
        // The cells follow the order of COLONNES, from which the table takes its columns. The
        // period has to stay first, because voir_la_fiche() reads column 0 for the document's
        // title.
        const std::vector<tableau::Cellule> cellules = {
            {.texte = _periode(f), .fort = true},
            {.texte = _somme(cle(f, "montant_brut")), .nombre = true},
            {.texte = _somme(cle(f, "primes")), .nombre = true},
            {.texte = _somme(cle(f, "retenues")), .nombre = true},
            {.texte = _somme(cle(f, "montant_net")), .nombre = true},
            {.texte = libelle.isEmpty() ? statut : libelle, .ton = _ton(statut)},
        };
        // Every row has the same kinds of cells, so the first is enough to align the headers, for
        // instance over the amounts.
        if (i == 0) tableau::aligner_entete(tableau, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c)
            tableau::poser_cellule(tableau, i, c, cellules[static_cast<std::size_t>(c)]);
    }
}

// Groups the payslips by year and month and draws net and gross in one chart. The old chart is
// removed first, so when the series hold nothing the zone stays empty.
void EcranPaie::_dessiner_le_net(const QList<Json>& fiches_) {
    vider(graphique);
    const series::Lignes lignes(fiches_.begin(), fiches_.end());
    const series::Donnees donnees =
        series::par_annee_mois(lignes, {{QStringLiteral("montant_net"), QStringLiteral("Net"), QStringLiteral("ok")}},
                               {{QStringLiteral("montant_brut"), QStringLiteral("Brut"), QStringLiteral("faible")}});
    if (donnees.vide()) return;
    auto* carte = new widgets::Carte(QStringLiteral("Mon net, mois par mois"));
    carte->setObjectName(QStringLiteral("CarteNet"));
    graphiques::Toile* toile = graphiques::dessiner(QStringLiteral("groupees"), donnees.libelles, donnees.barres,
                                                    donnees.courbes, QString(), donnees.unite);
    toile->setMaximumHeight(260);
    carte->ajouter(toile);
    // The stretch factor lets the chart use the full width of the row, unlike the estimate card.
    graphique->addWidget(carte, 1);
}

// ---- Gestures --------------------------------------------------------------------------------

bool EcranPaie::pdf_permis() const {
    // voir_la_fiche() needs the mirror's folder and account, so without a mirror the PDF is
    // refused whatever the rights.
    if (!miroir) return false;
    // When no rights list is present the gesture is offered; when there is one, a single entry of
    // DROITS_PDF is enough.
    if (!droits) return true;
    for (const QString& d : DROITS_PDF)
        if (droits->contains(d)) return true;
    return false;
}

// Opens the PDF of the first chosen row, in table order and not in the order of selection. It
// returns silently when there is no row, no permission or no identifier; the permission test also
// guarantees that `miroir` can be dereferenced below.
void EcranPaie::voir_la_fiche() {
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (choisies.isEmpty() || choisies.first() >= fiches.size() || !pdf_permis()) return;
    const Json& f = fiches.at(choisies.first());
    const QString id = _donnee(f, "id") ? _forme_texte(cle(f, "id")) : QString();
    if (id.isEmpty()) return;
    // The identifier is encoded to stay one segment of the path: "a/b" becomes "a%2Fb".
    const QString chemin = QStringLiteral("/ressources/fiches-paie/") +
                           QString::fromLatin1(QUrl::toPercentEncoding(id)) + QStringLiteral("/pdf/");
    const QTableWidgetItem* periode = tableau->item(choisies.first(), 0);
    const QString titre = QStringLiteral("Fiche de paie · ") + (periode ? periode->text() : QString());
    const QString phrase = document::ouvrir(this, client, miroir->dossier(), chemin, titre, miroir->compte());
    // document::ouvrir() returns a phrase to show as an alert; an empty one means there is nothing
    // to tell the user.
    if (!phrase.isEmpty()) dire(phrase, QStringLiteral("alerte"));
}

// Shared by the double click, the Return key, the menu and the "ouvrir" command, which is why it
// works from the selection and takes no row. The page receives its payslip from `fiches`, so no
// new request is made here.
void EcranPaie::voir_le_detail() {
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (choisies.isEmpty() || choisies.first() >= fiches.size()) return;
    auto* page = new PageBulletin(fiches.at(choisies.first()), this);
    page->open();
}

// Returns true once a gesture has been called, even if that gesture then finds nothing to open.
// False means no row is chosen, the PDF is not permitted, or the command is not one of these two;
// "actualiser" and "copier" are thus left to the caller.
bool EcranPaie::executer_commande(const QString& commande) {
    if (widgets::lignes_choisies(tableau).isEmpty()) return false;
    if (commande == QStringLiteral("ouvrir")) {
        voir_le_detail();
        return true;
    }
    if (commande == QStringLiteral("pdf") && pdf_permis()) {
        voir_la_fiche();
        return true;
    }
    return false;
}

// Builds the menu without showing it, and the caller decides how it opens and when it is deleted.
// Away from any payslip the menu holds only "Actualiser", with no separator above it since
// separer() adds none to an empty menu.
widgets::MenuContextuel* EcranPaie::menu_contextuel(const QPoint& position) {
    auto* menu = new widgets::MenuContextuel(this);
    // This changes the selection, so it must come before the entries are built: they act on the
    // chosen rows, and the copy entries count them to choose their wording.
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    if (rang >= 0 && rang < fiches.size()) {
        menu->geste(
            QStringLiteral("Voir le détail"), [this] { voir_le_detail(); }, QStringLiteral("ouvrir"));
        // The PDF entry is left out, not greyed, when it is not permitted or the payslip has no
        // identifier.
        if (pdf_permis() && _donnee(fiches.at(rang), "id"))
            menu->geste(
                QStringLiteral("Voir la fiche PDF"), [this] { voir_la_fiche(); }, QStringLiteral("pdf"));
        widgets::ajouter_la_copie(menu, tableau, rang, colonne);
    }
    menu->separer();
    menu->geste(
        QStringLiteral("Actualiser"), [this] { recharger(); }, QStringLiteral("actualiser"));
    return menu;
}

}  // namespace ui::paie
