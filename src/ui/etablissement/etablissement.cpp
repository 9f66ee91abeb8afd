/*
 * Formats amounts and dates, gives list screens a common skeleton, and builds the receipts screen
 * on it. The skeleton's constructor makes the search box and table, then the subclass calls monter
 * to lay them out. Rows reach the table through montrer, which replaces its contents in one step.
 * Double click, keyboard and menu all lead to ouvrir_ligne, which emits a signal and opens nothing
 * itself. PDF receipts go through one opener shared by the whole process, which
 * poser_ouvrir_document can replace.
 */
#include "ui/etablissement/etablissement.h"

#include "ui/kit/document.h"

#include "api/client.h"
#include "api/enseignant.h"
#include "socle/dates_iso.h"
#include "socle/monnaie.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/widgets.h"

#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace ui::etablissement {

namespace {

// Indexed by the month number less one, so the twelve entries must stay in calendar order.
const char* const MOIS_ABREGES[] = {"janv.", "févr.", "mars",  "avr.", "mai",  "juin",
                                    "juil.", "août",  "sept.", "oct.", "nov.", "déc."};

// The static sits inside the function so that it is built at first use, whatever the order in
// which other globals are initialised.
OuvrirDocument& document() {
    static OuvrirDocument f;
    return f;
}

// Fits document::ouvrir to the OuvrirDocument signature by leaving its seventh argument empty.
QString par_la_route_des_documents(QWidget* parent, api::client::ClientApi* client, const QString& dossier,
                                   const QString& chemin, const QString& titre, const QString& compte,
                                   miroir::Miroir* miroir) {
    return document::ouvrir(parent, client, dossier, chemin, titre, compte, QString(), miroir);
}

}  // namespace

// --- Display functions -------------------------------------------------------------------------

QStringList choisir(const Table& table, const QString& code, const QStringList& defaut) {
    // The first cell of a row is its key and the rest is the answer: with the row {paye, ok}, the
    // code paye gives {ok}. The first match wins, and an empty row is skipped because it has no
    // key to read.
    for (const QStringList& rangee : table)
        if (!rangee.isEmpty() && rangee.first() == code) return rangee.mid(1);
    return defaut;
}

QString somme(std::optional<long long> valeur) {
    // A missing amount shows a dash, which keeps it distinct from a real zero, shown as 0.
    if (!valeur) return QStringLiteral("\u2014");
    const bool negatif = *valeur < 0;
    // The magnitude as unsigned, so that the smallest integer has one too.
    const unsigned long long n =
        negatif ? 0ULL - static_cast<unsigned long long>(*valeur) : static_cast<unsigned long long>(*valeur);
    const QString chiffres_ = QString::number(n);
    QString groupes;
    for (qsizetype i = 0; i < chiffres_.size(); ++i) {
        // A separator goes in wherever a multiple of three digits remains. For 1234567 that is
        // before index 1 (6 left) and index 4 (3 left), giving 1 234 567; the test on i keeps
        // 123456 from starting with one.
        if (i > 0 && (chiffres_.size() - i) % 3 == 0) groupes += QLatin1Char(' ');
        groupes += chiffres_[i];
    }
    // The sign is added after grouping, so it never counts as a digit: -123456 gives -123 456.
    return negatif ? QLatin1Char('-') + groupes : groupes;
}

QString francs(std::optional<long long> valeur) {
    // Tested here as well as in somme, so that the dash is not followed by a currency symbol.
    if (!valeur) return QStringLiteral("\u2014");
    return somme(valeur) + QLatin1Char(' ') + monnaie::symbole();
}

QString _ton_du_signe(std::optional<long long> valeur) {
    if (!valeur) return {};
    // Zero counts as ok; only an amount below it takes the error tone.
    return *valeur < 0 ? QStringLiteral("erreur") : QStringLiteral("ok");
}

QString date_courte(const QString& iso) {
    const QDate d = dates_iso::lire(iso);
    // Text that is not a date comes back unchanged. The test also protects the table of months,
    // since an invalid QDate has month 0 and would index it at -1.
    if (!d.isValid()) return iso;
    return QString::number(d.day()) + QLatin1Char(' ') + QString::fromUtf8(MOIS_ABREGES[d.month() - 1]) +
           QLatin1Char(' ') + QString::number(d.year());
}

const OuvrirDocument& ouvrir_document() {
    OuvrirDocument& f = document();
    // The default is put in at the first request, and again after someone has set an empty
    // function. The reference returned is to the shared function itself, so a later replacement
    // shows through it.
    if (!f) f = par_la_route_des_documents;
    return f;
}

void poser_ouvrir_document(OuvrirDocument ouvrir) { document() = std::move(ouvrir); }

// --- The list skeleton -------------------------------------------------------------------------

EcranTableau::EcranTableau(Reglages reglages_, api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                           cache::Cache* cache_, QWidget* parent)
    : ecran::EcranMetier(reglages_.titre, client_, capacites_, cache_, parent),
      reglages(std::move(reglages_)) {
    // From here on the settings must be read from the member, as the parameter has been moved
    // from. The title was taken from it earlier, because the base class is initialised first.
    champ = _fabriquer_champ();
    tableau = new tableau::Vue(this);
    tableau::habiller(tableau, reglages.colonnes, reglages.etire);
    // The connection is to the current selection model. Qt makes a new one when a view is given
    // another model, so montrer refills the model in place and this link holds.
    connect(tableau->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { _sur_selection(); });
    connect(tableau, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { ouvrir_ligne(i.row()); });
    widgets::clavier_du_tableau(
        tableau, [this] { _ouvrir_la_choisie(); }, [this](const QPoint& p) { _sur_clic_droit(p); });
}

// Kept out of the constructor because a virtual hook called there would not reach the subclass.
// The subclass calls it once, at the end of its own constructor.
void EcranTableau::monter() {
    filtre = fabriquer_filtre();
    // Either widget may be null; with neither, no empty bar is added above the table.
    if (champ || filtre) {
        auto* barre = new QHBoxLayout();
        barre->setSpacing(10);
        if (champ) barre->addWidget(champ, 1);
        if (filtre) barre->addWidget(filtre, 0);
        corps->addLayout(barre);
    }
    for (QWidget* w : entete_supplementaire()) corps->addWidget(w);
    corps->addWidget(tableau, 1);
    poser_tableau_principal(tableau);
    // What is searched comes next: Tab goes from the search box to the table.
    if (champ) QWidget::setTabOrder(champ, tableau);
}

QLineEdit* EcranTableau::_fabriquer_champ() {
    // Without a placeholder text the screen has no search box and no timer, so champ has to be
    // tested wherever it is used.
    if (reglages.chercher.isEmpty()) return nullptr;
    auto* c = new QLineEdit(this);
    c->setPlaceholderText(reglages.chercher);
    c->setClearButtonEnabled(true);
    _minuterie = new QTimer(this);
    _minuterie->setSingleShot(true);
    _minuterie->setInterval(reglages.delai_frappe_ms);
    connect(_minuterie, &QTimer::timeout, this, [this] { charger(); });
    // Each change restarts the single-shot timer, so the load waits for a pause in typing. With a
    // delay of 300 ms, keys at 0, 100 and 200 ms give one load at 500 ms.
    connect(c, &QLineEdit::textChanged, this, [this] { _minuterie->start(); });
    return c;
}

ecran::Demande EcranTableau::demande() const {
    const QString recherche = champ ? champ->text() : QString();
    const QString classe = filtre ? filtre->currentData().toString() : QString();
    // Without a client there is no scope to add, so the request carries only the search and the
    // class.
    if (!client) return ecran::Demande{.recherche = recherche, .classe = classe};
    return perimetre::demande(*client, recherche, classe);
}

void EcranTableau::poser_codes_ouvrables(const QSet<QString>& codes) {
    ecran::EcranMetier::poser_codes_ouvrables(codes);
    ouvrables = codes;
}

bool EcranTableau::peut_ouvrir(const QString& ressource) const {
    // Rights that were never set let everything open, whereas an empty set lets nothing open.
    // Codes are prefixed: receipts need r:encaissements.
    return !ouvrables || ouvrables->contains(QStringLiteral("r:") + ressource);
}

void EcranTableau::ouvrir_ligne(int rang) {
    // A menu entry remembers only the rank, and the list may have been reloaded since, so the rank
    // is tested again here.
    if (rang < 0 || rang >= nombre_affichees()) return;
    const Cible c = cible_de(rang);
    if (!c || c->second.isEmpty()) return;
    if (!peut_ouvrir(c->first)) {
        dire(NON_OUVRABLE, QStringLiteral("alerte"));
        return;
    }
    // The receiver gets the resource and, under _voir, the id of the row to show.
    Q_EMIT ouvrir_ressource(c->first, QVariantMap{{QStringLiteral("_voir"), c->second}});
}

QString EcranTableau::compte_rendu(qsizetype affichees, long long total, const ecran::Demande& d) const {
    // An empty phrase lets montrer choose the sentence for an empty list.
    if (affichees == 0) return {};
    QString phrase = QString::number(total) + QLatin1Char(' ') + reglages.unite;
    const QString terme = d.recherche.trimmed();
    if (!terme.isEmpty()) phrase += QStringLiteral(" pour « ") + terme + QStringLiteral(" »");
    // With 250 found and 100 shown, the count gives 250 and the tail adds « 100 affichés, affinez
    // la recherche ».
    if (total > affichees)
        phrase +=
            QStringLiteral(" — ") + QString::number(affichees) + QStringLiteral(" affichés, affinez la recherche");
    return phrase;
}

void EcranTableau::montrer(const QString& phrase, const ecran::Demande& d,
                           const std::vector<std::vector<Valeur>>& lignes) {
    // The caller's phrase comes first. Without one, a filtered request gets the sentence about the
    // search, and an unfiltered one that of an empty list.
    preciser(!phrase.isEmpty() ? phrase : d.filtree() ? reglages.vide_cherche : reglages.vide);
    // Every row's cells in one record, handed to the view in one step: it makes nothing for the
    // rows it does not paint.
    const std::size_t n = reglages.colonnes.size();
    // The cells lie row after row with n to each, so with 7 columns row 2, column 3 is at 2 × 7 +
    // 3 = 17.
    auto cellules = std::make_shared<std::vector<tableau::Cellule>>();
    cellules->reserve(lignes.size() * n);
    for (const std::vector<Valeur>& cases : lignes)
        for (std::size_t colonne = 0; colonne < n; ++colonne) {
            // A short row is padded with empty cells, otherwise the rows after it would shift to
            // the left. Values beyond the last column are dropped.
            if (colonne >= cases.size()) {
                cellules->emplace_back();
                continue;
            }
            const Valeur& v = cases[colonne];
            cellules->push_back(std::holds_alternative<tableau::Cellule>(v) ? std::get<tableau::Cellule>(v)
                                                                            : tableau::Cellule{std::get<QString>(v)});
        }
    // The cells are written in the table's font of the moment, as its style sheet set it.
    tableau->modele()->poser_police(tableau->font());
    // The first row's cells stand for their columns. This must come before remplacer, which takes
    // the record away, and needs at least one row for the range of n cells to exist.
    if (!lignes.empty())
        tableau->modele()->aligner_entete(std::vector<tableau::Cellule>(cellules->begin(), cellules->begin() + n));
    tableau->modele()->remplacer(std::move(cellules));
}

void EcranTableau::_ouvrir_la_choisie() {
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (!choisies.isEmpty()) ouvrir_ligne(choisies.first());
}

void EcranTableau::_sur_clic_droit(const QPoint& position) {
    widgets::MenuContextuel* menu = menu_contextuel(position);
    menu->ouvrir(tableau->viewport()->mapToGlobal(position));
}

widgets::MenuContextuel* EcranTableau::menu_contextuel(const QPoint& position) {
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    auto* menu = new widgets::MenuContextuel(this);
    // Each right click makes a new menu; without this they would pile up as children of the screen
    // until it closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A click outside the rows still gets a menu, holding only the refresh.
    if (rang >= 0 && rang < nombre_affichees()) {
        const Cible c = cible_de(rang);
        // The entry is offered without asking peut_ouvrir; ouvrir_ligne tells the user when the
        // resource may not be opened.
        if (c && !c->second.isEmpty())
            menu->geste(
                reglages.ouvrir, [this, rang = rang] { ouvrir_ligne(rang); }, QStringLiteral("ouvrir"));
        gestes_de(menu, rang);
        widgets::ajouter_la_copie(menu, tableau, rang, colonne);
    }
    menu->separer();
    menu->geste(
        QStringLiteral("Actualiser"), [this] { recharger(); }, QStringLiteral("actualiser"));
    return menu;
}

QString EcranTableau::_eleve_de_l_inscription(const QString& inscription) const {
    if (!miroir || inscription.isEmpty()) return {};
    // An enrolment the mirror does not hold reads as an empty object, and so gives an empty pupil
    // id.
    const Json ligne = miroir->lire(QStringLiteral("inscriptions"), inscription).value_or(Json::object());
    return valeurs::texte_ou_vide(ligne, "eleve");
}

// --- Receipts ----------------------------------------------------------------------------------

namespace {

Reglages reglages_des_recus() {
    Reglages r;
    r.titre = QStringLiteral("Encaissements");
    // The order here must match that of the values in cellules, which are placed by position.
    r.colonnes = {QStringLiteral("Reçu"), QStringLiteral("Élève"), QStringLiteral("Classe"), QStringLiteral("Montant"),
                  QStringLiteral("Type"), QStringLiteral("Mode"),  QStringLiteral("État")};
    r.vide = QStringLiteral("Aucun encaissement enregistré pour cette école.");
    r.etire = 1;
    return r;
}

}  // namespace

const Table& EcranEncaissements::TONS() {
    static const Table t = {{QStringLiteral("paye"), QStringLiteral("ok")},
                            {QStringLiteral("annule"), QStringLiteral("erreur")},
                            {QStringLiteral("rembourse"), QStringLiteral("erreur")}};
    return t;
}

EcranEncaissements::EcranEncaissements(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                                       cache::Cache* cache_, QWidget* parent)
    : EcranListe(reglages_des_recus(), client_, capacites_, cache_, parent) {
    monter();
}

std::pair<std::vector<api::etablissement::Encaissement>, QString>
EcranEncaissements::aller_chercher(const ecran::Demande&) {
    auto [lignes, provenance] = api::etablissement::encaissements(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    long long soldes = 0;
    // Only receipts with status paye enter the sum, while the count takes them all. Two paid at
    // 5000 and 2000 and one cancelled at 1000 read « 3 versements · 7 000 ».
    for (const auto& l : lignes)
        if (l.statut == QLatin1String("paye")) soldes += l.montant;
    QString phrase;
    if (!lignes.isEmpty())
        phrase = QString::number(lignes.size()) + QStringLiteral(" versements · ") + somme(soldes) + QLatin1Char(' ') +
                 monnaie::symbole() + QStringLiteral(" soldés");
    return {std::vector<api::etablissement::Encaissement>(lignes.begin(), lignes.end()), phrase};
}

std::vector<Valeur> EcranEncaissements::cellules(const api::etablissement::Encaissement& l) const {
    // One value for each heading of reglages_des_recus, in the same order. A status absent from
    // TONS takes the default tone.
    return {tableau::Cellule{.texte = l.numero_recu, .code = true},
            tableau::Cellule{.texte = l.eleve, .fort = true},
            l.classe,
            tableau::Cellule{.texte = somme(l.montant) + QLatin1Char(' ') + monnaie::symbole(), .nombre = true},
            l.type_paiement,
            l.mode_paiement,
            tableau::Cellule{.texte = l.statut_libelle,
                             .ton = choisir(TONS(), l.statut, {TON_PAR_DEFAUT}).value(0, TON_PAR_DEFAUT)}};
}

Cible EcranEncaissements::cible(const api::etablissement::Encaissement& l) const {
    return std::pair{QStringLiteral("encaissements"), l.identifiant};
}

void EcranEncaissements::gestes_de_ligne(widgets::MenuContextuel* menu, int,
                                         const api::etablissement::Encaissement& l) {
    if (!miroir || l.identifiant.isEmpty()) return;
    // The receipt is captured by value, so the entry still names the right one if the list is
    // reloaded while the menu is open.
    menu->geste(
        QStringLiteral("Voir le reçu"), [this, l] { voir_le_recu(l); }, QStringLiteral("pdf"));
}

bool EcranEncaissements::executer_commande(const QString& commande) {
    // False leaves the command unhandled. True means the receipt was asked for, even if opening it
    // then ended in a message.
    if (commande != QLatin1String("pdf") || !miroir) return false;
    const QList<int> choisies = widgets::lignes_choisies(tableau);
    if (choisies.isEmpty()) return false;
    const int rang = choisies.first();
    if (rang < 0 || rang >= nombre_affichees()) return false;
    const auto& l = affichees[static_cast<std::size_t>(rang)];
    if (l.identifiant.isEmpty()) return false;
    voir_le_recu(l);
    return true;
}

void EcranEncaissements::voir_le_recu(const api::etablissement::Encaissement& l) {
    // The id is encoded because it becomes a segment of the path.
    const QString chemin = QStringLiteral("/ressources/encaissements/") + api::enseignant::encoder(l.identifiant) +
                           QStringLiteral("/pdf/");
    // Trimmed so that a receipt without a number is titled « Reçu » with no trailing space.
    const QString titre = (QStringLiteral("Reçu ") + l.numero_recu).trimmed();
    const QString phrase = ouvrir_document()(this, client, miroir ? miroir->dossier() : QString(), chemin, titre,
                                             miroir ? miroir->compte() : QString(), miroir);
    // The opener returns a sentence when it has something to tell the user, and an empty string
    // otherwise.
    if (!phrase.isEmpty()) dire(phrase, QStringLiteral("alerte"));
}

}  // namespace ui::etablissement
