#include "ui/enseignant/notes.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/envoi.h"
#include "socle/decimal.h"
#include "socle/erreurs.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/attente.h"
#include "stockage/cache.h"
#include "ui/enseignant/fiche_lue.h"
#include "ui/enseignant/moyennes.h"
#include "ui/enseignant/notes_interne.h"
#include "ui/enseignant/trio.h"
#include "ui/kit/gestes_champs.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/nombre.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemDelegate>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <functional>
#include <tuple>
#include <utility>

namespace notes {

namespace {

// An ISO date (« 2026-10-12 », a time after it ignored) as a French calendar writes it, « 12/10/2026 »;
// anything else as it is.
QString date_francaise(const QString& iso) {
    const QDate d = QDate::fromString(iso.left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : iso;
}

using namespace api::enseignant;

// An empty list or grid is fitted to its headers all the same: no header cut to a sliver (the
// automatic fitting waits for rows).
void ajuster_si_vide(QTableWidget* t) {
    if (t->rowCount() == 0 && t->viewport()->width() > 0) tableau::ajuster(t, 0);
}

// --- Reading a typed mark exactly --------------------------------------------------------------

// A finite positive decimal as its significant digits (no leading or trailing zero) and the
// power of ten of its first digit; zero has no digit.
struct Grandeur {
    QString chiffres;
    long long rang = 0;
};

enum class Lecture { nombre, plus_infini, moins_infini, pas_un_nombre };

struct Note {
    Lecture lecture = Lecture::pas_un_nombre;
    bool negatif = false;
    Grandeur grandeur;
};

bool chiffre(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Digits, a leading-zero-free magnitude and its rank, from the whole and fraction digits and a power of ten.
Grandeur grandeur(const QString& entiers, const QString& decimales, long long exposant) {
    QString tous = entiers + decimales;
    qsizetype debut = 0;
    while (debut < tous.size() && tous[debut] == QLatin1Char('0')) ++debut;
    tous = tous.mid(debut);
    while (tous.endsWith(QLatin1Char('0'))) tous.chop(1);
    Grandeur g;
    g.chiffres = tous;
    if (!tous.isEmpty()) {
        // The first significant digit stands at this power of ten.
        const long long dans_entiers = static_cast<long long>(entiers.size()) - debut;
        g.rang = dans_entiers - 1 + exposant;
    }
    return g;
}

// The numeric-string syntax of decimal arithmetic, ASCII only.
Note lire_note(const QString& texte) {
    Note n;
    QString t = texte;
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        n.negatif = t[i] == QLatin1Char('-');
        ++i;
    }
    const QString reste = t.mid(i).toLower();
    if (reste == QStringLiteral("inf") || reste == QStringLiteral("infinity")) {
        n.lecture = n.negatif ? Lecture::moins_infini : Lecture::plus_infini;
        return n;
    }
    for (const QString& mot : {QStringLiteral("snan"), QStringLiteral("nan")})
        if (reste.startsWith(mot)) {
            // Not a number, with its optional digits; anything else is no number at all.
            return n;
        }
    QString entiers, decimales;
    bool point = false;
    for (; i < t.size() && (chiffre(t[i]) || t[i] == QLatin1Char('.')); ++i) {
        if (t[i] == QLatin1Char('.')) {
            if (point) return n;
            point = true;
        } else {
            (point ? decimales : entiers).append(t[i]);
        }
    }
    if (entiers.isEmpty() && decimales.isEmpty()) return n;
    long long exposant = 0;
    if (i < t.size() && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        ++i;
        bool moins = false;
        if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) moins = t[i++] == QLatin1Char('-');
        qsizetype lus = 0;
        for (; i < t.size() && chiffre(t[i]); ++i, ++lus)
            // Saturated far beyond any scale, so that "1e999999999" compares and never overflows.
            exposant = std::min<long long>(exposant * 10 + (t[i].unicode() - '0'), 1'000'000'000'000LL);
        if (lus == 0) return n;
        if (moins) exposant = -exposant;
    }
    if (i != t.size()) return n;
    n.lecture = Lecture::nombre;
    n.grandeur = grandeur(entiers, decimales, exposant);
    return n;
}

// a <=> b for two positive magnitudes.
int comparer(const Grandeur& a, const Grandeur& b) {
    if (a.rang != b.rang) return a.rang < b.rang ? -1 : 1;
    const qsizetype n = std::max(a.chiffres.size(), b.chiffres.size());
    for (qsizetype k = 0; k < n; ++k) {
        const QChar x = k < a.chiffres.size() ? a.chiffres[k] : QLatin1Char('0');
        const QChar y = k < b.chiffres.size() ? b.chiffres[k] : QLatin1Char('0');
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The scale through its shortest decimal writing: (negative, magnitude).
std::pair<bool, Grandeur> bareme_exact(double bareme) {
    const std::optional<Decimal> d = Decimal::depuis_reel(bareme);
    if (!d) return {false, Grandeur{}};
    const QString texte = d->texte();  // plain or exponent notation, both read by the syntax
    const Note n = lire_note(texte);
    return {n.negatif, n.grandeur};
}

// Commits and closes the editor open on the table's current cell, as leaving it would: a save
// asked by its key leaves the keyboard where it was, and the mark typed last must go with the rest.
void valider_l_edition(QTableWidget* table) {
    const QModelIndex ici = table->currentIndex();
    QWidget* editeur = ici.isValid() ? table->indexWidget(ici) : nullptr;  // the open editor, if any
    QAbstractItemDelegate* delegue = table->itemDelegateForIndex(ici);
    if (!editeur || !delegue) return;
    Q_EMIT delegue->commitData(editeur);
    Q_EMIT delegue->closeEditor(editeur, QAbstractItemDelegate::NoHint);
}

// The columns set aside where the panel is narrow: the list's count of marks entered, the
// grid's matricules.
constexpr int COL_SAISIES = 3;
constexpr int COL_MATRICULE = 1;
// Then, where it is narrower still, the list's dates and types.
constexpr int COL_TYPE = 1;
constexpr int COL_DATE = 2;

}  // namespace

QString identifiant_operation(const QString& evaluation) { return QStringLiteral("notes:") + evaluation; }

QString bareme_court(double bareme) { return QString::number(bareme, 'g', 6); }

QString ligne_de_compte(const QList<LigneSaisie>& lignes) {
    long long saisies = 0, absents = 0, hors = 0;
    for (const LigneSaisie& l : lignes) {
        if (l.hors_sejour)
            ++hors;
        else if (l.absent)
            ++absents;
        else if (!l.valeur.isEmpty())
            ++saisies;
    }
    const QString s = saisies > 1 ? QStringLiteral("s") : QString();
    QString t = QString::number(saisies) + QStringLiteral(" note") + s + QStringLiteral(" saisie") + s +
                QStringLiteral(" sur ") + QString::number(lignes.size() - hors);
    if (absents > 0)
        t += QStringLiteral(" · ") + QString::number(absents) + QStringLiteral(" absent") +
             (absents > 1 ? QStringLiteral("s") : QString());
    return t;
}

QList<std::pair<QString, QString>> verifier(const QList<LigneSaisie>& lignes, double bareme) {
    const QString hors_bareme =
        QStringLiteral("La note doit être comprise entre 0 et ") + QString::number(bareme, 'g', 6) + QLatin1Char('.');
    const auto [bareme_negatif, bareme_grandeur] = bareme_exact(bareme);
    const bool bareme_nul = bareme_grandeur.chiffres.isEmpty();
    QList<std::pair<QString, QString>> refus;
    const auto refuser = [&](const QString& eleve, const QString& phrase) {
        for (auto& r : refus)
            if (r.first == eleve) {
                r.second = phrase;
                return;
            }
        refus.append({eleve, phrase});
    };
    for (const LigneSaisie& l : lignes) {
        if (l.absent || l.hors_sejour) continue;
        QString t = valeurs::sans_blancs(l.valeur);
        if (t.isEmpty()) continue;
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        const Note n = lire_note(t);
        if (n.lecture == Lecture::pas_un_nombre) {
            refuser(l.eleve, PAS_UN_NOMBRE);
            continue;
        }
        bool dedans = false;
        if (n.lecture == Lecture::nombre) {
            const bool zero = n.grandeur.chiffres.isEmpty();
            if (zero)
                dedans = !bareme_negatif || bareme_nul;  // 0 <= scale
            else if (!n.negatif)
                dedans = !bareme_negatif && !bareme_nul && comparer(n.grandeur, bareme_grandeur) <= 0;
        }
        if (!dedans) refuser(l.eleve, hors_bareme);
    }
    return refus;
}

const QList<std::pair<QString, QString>>& TYPES() {
    static const QList<std::pair<QString, QString>> types = {
        {QStringLiteral("interrogation"), QStringLiteral("Interrogation")},
        {QStringLiteral("devoir"), QStringLiteral("Devoir")},
        {QStringLiteral("composition"), QStringLiteral("Composition")},
        {QStringLiteral("examen"), QStringLiteral("Examen")}};
    return types;
}

// --- The grade entry panel ---------------------------------------------------------------------

PanneauSaisie::PanneauSaisie(EcranNotes* ecran_, QWidget* parent)
    : QWidget(parent),
      zone_histogramme(new QVBoxLayout()),
      bandeau_conflits(new QFrame(this)),
      ecran(ecran_),
      bouton_nouvelle(new QPushButton(QStringLiteral("Nouvelle évaluation"), this)),
      liste(new QTableWidget(0, COLONNES_EVALUATIONS.size(), this)),
      entete(new QLabel(CHOISISSEZ, this)),
      grille(grille_des_notes(this)),
      compte(new QLabel(this)),
      bouton_enregistrer(new QPushButton(QStringLiteral("Enregistrer les notes"), this)),
      _minuteur_histogramme(new QTimer(this)) {
    auto* pile = new QVBoxLayout(this);
    pile->setContentsMargins(0, 0, 0, 0);
    pile->setSpacing(8);
    partage = new QSplitter(Qt::Horizontal, this);
    pile->addWidget(partage, 1);

    auto* gauche = new QWidget(partage);
    auto* colonne_g = new QVBoxLayout(gauche);
    colonne_g->setContentsMargins(0, 0, 0, 0);
    colonne_g->setSpacing(8);
    role::poser(bouton_nouvelle, role::PRINCIPAL);
    colonne_g->addWidget(bouton_nouvelle);
    colonne_g->addWidget(liste, 1);
    zone_histogramme->setContentsMargins(0, 0, 0, 0);
    colonne_g->addLayout(zone_histogramme);

    auto* droite = new QWidget(partage);
    auto* colonne_d = new QVBoxLayout(droite);
    colonne_d->setContentsMargins(0, 0, 0, 0);
    colonne_d->setSpacing(8);
    entete->setObjectName(QStringLiteral("SousTitre"));
    entete->setWordWrap(true);
    colonne_d->addWidget(entete);
    bandeau_conflits->setObjectName(QStringLiteral("ConflitsNotes"));
    {
        const auto [encre, fond] = widgets::couleurs_du_ton(QStringLiteral("alerte"));
        bandeau_conflits->setStyleSheet(QStringLiteral("#ConflitsNotes { background: %1; border: 1px solid %2; "
                                                       "border-radius: 6px; }")
                                            .arg(fond, encre));
    }
    auto* pile_conflits = new QVBoxLayout(bandeau_conflits);
    pile_conflits->setContentsMargins(10, 8, 10, 8);
    pile_conflits->setSpacing(6);
    bandeau_conflits->hide();
    colonne_d->addWidget(bandeau_conflits);
    colonne_d->addWidget(grille, 1);
    auto* pied = new QHBoxLayout();
    compte->setObjectName(QStringLiteral("SousTitre"));
    // The count goes on two lines rather than widening the grid's side past the screen.
    compte->setWordWrap(true);
    pied->addWidget(compte, 1);
    role::poser(bouton_enregistrer, role::PRINCIPAL);
    bouton_enregistrer->setEnabled(false);
    pied->addWidget(bouton_enregistrer);
    colonne_d->addLayout(pied);

    partage->addWidget(gauche);
    partage->addWidget(droite);
    partage->setStretchFactor(0, 2);
    partage->setStretchFactor(1, 3);
    partage->setSizes({420, 580});
    // The list's width and the distribution card follow the size of the panel.
    au_redimensionnement(this, [this] { _faire_tenir_la_liste(); });
    au_redimensionnement(gauche,
                         [this, gauche] { placer_l_histogramme(gauche, bouton_nouvelle, liste, zone_histogramme); });

    connect(bouton_nouvelle, &QPushButton::clicked, this, [this] { nouvelle(); });
    tableau::habiller(liste, COLONNES_EVALUATIONS);
    // Beside the grid the list holds in its place: a header cut short reads whole on hover.
    liste->setProperty(tableau::PROPRIETE_ENTETES_SERRABLES, true);
    for (int c = 0; c < liste->columnCount(); ++c)
        if (QTableWidgetItem* en_tete = liste->horizontalHeaderItem(c)) en_tete->setToolTip(en_tete->text());
    connect(liste, &QTableWidget::itemSelectionChanged, this, [this] { _sur_selection(); });
    widgets::clavier_du_tableau(
        liste, [this] { grille->setFocus(); }, [this](const QPoint& p) { menu_de_la_liste(p); });
    tableau::habiller(grille, COLONNES_GRILLE);
    // The dressing leaves a table read-only: marks and appreciations are typed here, opened by a
    // key, a double click or F2, and Tab walks the cells of the grid. A mere move onto a cell
    // opens no editor, so that the grid keeps the keyboard for the screen's Delete.
    // A click on the cell that has the focus opens its editor at once (the grid's own doing, with
    // no delay to wait out).
    grille->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    grille->setTabKeyNavigation(true);
    grille->setSelectionMode(QAbstractItemView::SingleSelection);
    grille->setSelectionBehavior(QAbstractItemView::SelectItems);
    connect(grille, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) { _sur_cellule(item); });
    // A double click or Return on a pupil's name or matricule opens his record.
    connect(grille, &QTableWidget::activated, this, [this](const QModelIndex& i) {
        if (i.column() <= COL_MATRICULE) _ouvrir_la_fiche(i.row());
    });
    grille->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grille, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        widgets::MenuContextuel* menu = menu_de_la_grille(p);
        menu->ouvrir(grille->viewport()->mapToGlobal(p));
    });
    // The same menu from the keyboard, on the current cell.
    auto* menu_au_clavier = new QShortcut(QKeySequence(QStringLiteral("Shift+F10")), grille);
    menu_au_clavier->setContext(Qt::WidgetShortcut);
    connect(menu_au_clavier, &QShortcut::activated, this, [this] {
        const QModelIndex ici = grille->currentIndex();
        if (ici.isValid()) Q_EMIT grille->customContextMenuRequested(grille->visualRect(ici).center());
    });
    connect(bouton_enregistrer, &QPushButton::clicked, this, [this] { enregistrer(); });
    _minuteur_histogramme->setSingleShot(true);
    _minuteur_histogramme->setInterval(400);
    connect(_minuteur_histogramme, &QTimer::timeout, this, [this] { _dessiner_l_histogramme(); });
}

void PanneauSaisie::relire(const std::optional<Classe>& classe_, const std::optional<Matiere>& matiere_,
                           const std::optional<Periode>& periode_) {
    classe = classe_;
    matiere = matiere_;
    periode = periode_;
    const QString raison = ecran->client ? annees::lecture_seule(*ecran->client) : QString();
    bouton_nouvelle->setEnabled(classe && matiere && periode && raison.isEmpty());
    bouton_nouvelle->setToolTip(raison);
    if (!classe || !matiere || !periode) {
        evaluations.clear();
        liste->setRowCount(0);
        vider_la_grille(SANS_MATIERE);
        return;
    }
    try {
        const auto [lues, provenance] = evaluations_de(*ecran->client, *classe, *matiere, *periode, ecran->cache);
        evaluations = lues;
        Q_EMIT ecran->reseau(provenance.en_ligne(), provenance.libelle());
    } catch (const HorsLigne&) {
        evaluations.clear();
        Q_EMIT ecran->reseau(false, ecran::AUCUNE_DONNEE);
    } catch (const ErreurApi& e) {
        evaluations.clear();
        ecran->dire(ecran::PREFIXE_REFUS + e.message(), QStringLiteral("erreur"));
    }
    dessiner_la_liste();
    // The grid kept on screen across the redraw no longer says it waits once its write left the
    // queue (replayed while another screen was shown).
    _reprendre_l_attente();
}

void PanneauSaisie::dessiner_la_liste() {
    const bool relire_la_grille = std::exchange(relire_la_grille_, false);
    liste->setRowCount(static_cast<int>(evaluations.size()));
    for (int r = 0; r < evaluations.size(); ++r) {
        const Evaluation& e = evaluations.at(r);
        const std::vector<tableau::Cellule> cellules = {
            tableau::Cellule{.texte = e.titre, .fort = true},
            tableau::Cellule{.texte = e.type_libelle.isEmpty() ? e.type_eval : e.type_libelle},
            tableau::Cellule{.texte = date_francaise(e.date), .fixe = true},
            tableau::Cellule{.texte = QString::number(e.nb_saisies), .nombre = true},
            tableau::Cellule{.texte = e.statut_libelle.isEmpty() ? e.statut : e.statut_libelle,
                             .ton = e.statut == QStringLiteral("validee") ? QStringLiteral("ok")
                                                                          : QStringLiteral("alerte")}};
        if (r == 0) tableau::aligner_entete(liste, cellules);
        for (int c = 0; c < static_cast<int>(cellules.size()); ++c) tableau::poser_cellule(liste, r, c, cellules[c]);
        // Where the list is too narrow for its types and dates, its titles still say them on hover.
        liste->item(r, 0)->setToolTip(e.titre + QStringLiteral(" · ") + cellules[1].texte + QStringLiteral(" · ") +
                                      cellules[2].texte);
    }
    _faire_tenir_la_liste();
    if (evaluations.isEmpty()) {
        vider_la_grille(AUCUNE_EVALUATION);
        return;
    }
    int rang = 0;
    for (int r = 0; r < evaluations.size(); ++r)
        if (evaluations.at(r).identifiant == courante) {
            rang = r;
            break;
        }
    const int avant = ouvertures_;
    liste->selectRow(rang);
    liste->scrollToItem(liste->item(rang, 0));
    // A selection that did not move opens nothing by itself: the previous choice's grid would
    // stay under this list. The evaluation already on screen is never reopened.
    if (ouvertures_ == avant && (relire_la_grille || evaluations.at(rang).identifiant != ouverte))
        ouvrir(evaluations.at(rang).identifiant);
}

void PanneauSaisie::_sur_selection() {
    const QModelIndexList choisis = liste->selectionModel()->selectedIndexes();
    if (choisis.isEmpty()) return;
    int rang = INT_MAX;
    for (const QModelIndex& i : choisis) rang = std::min(rang, i.row());
    if (rang < 0 || rang >= evaluations.size()) return;
    const QString id = evaluations.at(rang).identifiant;
    if (id != ouverte) ouvrir(id);
}

void PanneauSaisie::ouvrir(const QString& identifiant) {
    ++ouvertures_;
    // What was typed on the grid on show, the editor still open included, waits as its draft.
    valider_l_edition(grille);
    garder_la_saisie();
    courante = identifiant;
    try {
        const auto [t, provenance] = tableau_de(*ecran->client, identifiant, ecran->cache);
        tableau = t;
        lues_ = t.lignes;
        conflits = _conflits_gardes(identifiant);
        // Marks typed here and not yet sent win over whatever the server or the cache knows.
        const std::optional<QList<LigneSaisie>> en_attente = _lignes_en_attente(identifiant);
        if (en_attente) tableau->lignes = *en_attente;
        ouverte = identifiant;
        Q_EMIT ecran->reseau(provenance.en_ligne(), provenance.libelle());
        _dessiner_la_grille(provenance.en_ligne(), en_attente.has_value());
        _reprendre_la_saisie(identifiant);
    } catch (const HorsLigne&) {
        vider_la_grille(GRILLE_JAMAIS_LUE);
        Q_EMIT ecran->reseau(false, ecran::AUCUNE_DONNEE);
    } catch (const ErreurApi& e) {
        vider_la_grille(ecran::PREFIXE_REFUS + e.message());
    }
}

std::optional<QList<LigneSaisie>> PanneauSaisie::_lignes_en_attente(const QString& evaluation) const {
    if (!ecran->file) return std::nullopt;
    const QString cle = identifiant_operation(evaluation);
    for (const attente::Operation& op : ecran->file->file()) {
        if (op.identifiant != cle || !op.corps.is_object()) continue;
        const auto it = op.corps.find("lignes");
        if (it == op.corps.end() || !it->is_array()) continue;
        QList<LigneSaisie> lignes;
        for (const Json& element : *it)
            if (element.is_object()) lignes.append(LigneSaisie::depuis(element));
        return lignes;
    }
    return std::nullopt;
}

void PanneauSaisie::_dessiner_la_grille(bool en_ligne, bool en_attente) {
    const Evaluation& e = tableau->evaluation;
    const QString raison = ecran->client ? annees::lecture_seule(*ecran->client) : QString();
    const bool ecrivable = e.modifiable && raison.isEmpty();
    // A column fitted to its contents measures every row again at each cell written: the columns
    // stay as they are while the rows are filled, and are fitted once at the end.
    QHeaderView* colonnes = grille->horizontalHeader();
    QList<int> ajustees;
    for (int c = 0; c < colonnes->count(); ++c)
        if (colonnes->sectionResizeMode(c) == QHeaderView::ResizeToContents) {
            ajustees.append(c);
            colonnes->setSectionResizeMode(c, QHeaderView::Interactive);
        }
    // The focus stays on its pupil and its column, wherever his row is drawn now; a pupil no
    // longer on the grid leaves no cell current, so that a key typed next lands on nobody else.
    const QModelIndex ici = grille->currentIndex();
    const QTableWidgetItem* sous_le_focus = ici.isValid() ? grille->item(ici.row(), 0) : nullptr;
    const QString eleve_du_focus = sous_le_focus ? sous_le_focus->data(ROLE_ELEVE).toString() : QString();
    valider_l_edition(grille);
    _remplissage = true;
    grille->setRowCount(static_cast<int>(tableau->lignes.size()));
    const Qt::ItemFlags lecture = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    for (int r = 0; r < tableau->lignes.size(); ++r) {
        const LigneSaisie& l = tableau->lignes.at(r);
        const std::vector<tableau::Cellule> cellules = {
            tableau::Cellule{.texte = l.nom_complet, .fort = true},
            tableau::Cellule{.texte = l.matricule, .code = true},
            tableau::Cellule{.texte = note_ecrite(l.valeur), .nombre = true, .fixe = true}};
        if (r == 0)
            tableau::aligner_entete(grille, {tableau::Cellule{}, tableau::Cellule{.code = true},
                                             tableau::Cellule{.nombre = true}, tableau::Cellule{.fixe = true},
                                             tableau::Cellule{}});
        for (int c = 0; c < 3; ++c) tableau::poser_cellule(grille, r, c, cellules[c]);
        grille->item(r, COL_NOTE)->setData(ROLE_SERVIE, l.valeur);
        auto* absent = new QTableWidgetItem(QString());
        absent->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        absent->setCheckState(l.absent ? Qt::Checked : Qt::Unchecked);
        grille->setItem(r, COL_ABSENT, absent);
        tableau::poser_cellule(grille, r, COL_APPRECIATION, l.appreciation);
        grille->item(r, 0)->setFlags(lecture);
        grille->item(r, 1)->setFlags(lecture);
        for (int c : {COL_NOTE, COL_APPRECIATION})
            grille->item(r, c)->setFlags(ecrivable ? lecture | Qt::ItemIsEditable : lecture);
        for (int c = 0; c < COLONNES_GRILLE.size(); ++c) {
            grille->item(r, c)->setData(ROLE_ELEVE, l.eleve);
            grille->item(r, c)->setData(ROLE_HORS_SEJOUR, l.hors_sejour);
            grille->item(r, c)->setToolTip(QString());
        }
        // A mark typed while his stay was elsewhere: shown as typed, read only, said out of his stay.
        if (l.hors_sejour) {
            absent->setData(Qt::CheckStateRole, QVariant());
            absent->setText(HORS_SEJOUR);
            for (int c = 0; c < COLONNES_GRILLE.size(); ++c) {
                grille->item(r, c)->setFlags(lecture);
                grille->item(r, c)->setToolTip(HORS_SEJOUR_PHRASE);
            }
        }
    }
    _remplissage = false;
    for (int c : ajustees) colonnes->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    if (ici.isValid()) {
        int rang_du_focus = -1;
        for (int r = 0; r < tableau->lignes.size() && rang_du_focus < 0; ++r)
            if (!eleve_du_focus.isEmpty() && tableau->lignes.at(r).eleve == eleve_du_focus) rang_du_focus = r;
        if (rang_du_focus >= 0)
            grille->setCurrentCell(rang_du_focus, ici.column());
        else
            grille->setCurrentIndex(QModelIndex());
    }

    QString ligne = e.titre + QStringLiteral(" · ") + (e.type_libelle.isEmpty() ? e.type_eval : e.type_libelle) +
                    QStringLiteral(" · sur ") + bareme_court(e.bareme);
    if (!e.modifiable) ligne += QStringLiteral(" · ") + (e.statut == QStringLiteral("validee") ? VALIDEE : VERROUILLEE);
    if (en_attente)
        ligne += EN_ATTENTE;
    else if (!en_ligne)
        ligne += LUE_SANS_RESEAU;
    if (!raison.isEmpty()) ligne += QStringLiteral(" · ") + raison;
    entete->setText(ligne);
    bouton_enregistrer->setEnabled(ecrivable);
    _dessiner_les_conflits();
    _compter();
}

void PanneauSaisie::_sur_cellule(QTableWidgetItem* item) {
    if (_remplissage || !item) return;
    // A mark taken reads at once as the grid writes the server's.
    if (item->column() == COL_NOTE) {
        const QString ecrite = note_ecrite(item->text());
        if (ecrite != item->text()) {
            _remplissage = true;
            item->setText(ecrite);
            _remplissage = false;
        }
    }
    if (item->column() == COL_ABSENT && item->checkState() == Qt::Checked) {
        if (QTableWidgetItem* note = grille->item(item->row(), COL_NOTE)) {
            _remplissage = true;
            note->setText(QString());
            _remplissage = false;
        }
    }
    _compter();
    // Kept on disk as it is typed: a power cut loses nothing.
    garder_la_saisie();
}

QList<LigneSaisie> PanneauSaisie::lignes() const {
    QList<LigneSaisie> r;
    const auto texte = [this](int rang, int colonne) {
        const QTableWidgetItem* i = grille->item(rang, colonne);
        return i ? i->text() : QString();
    };
    for (int rang = 0; rang < grille->rowCount(); ++rang) {
        // A line out of his stay is not typed over: it reads as the server gave it.
        if (_hors_sejour(rang) && tableau && rang < tableau->lignes.size()) {
            r.append(tableau->lignes.at(rang));
            continue;
        }
        LigneSaisie l;
        const QTableWidgetItem* premiere = grille->item(rang, 0);
        l.eleve = premiere ? premiere->data(ROLE_ELEVE).toString() : QString();
        l.nom_complet = texte(rang, 0);
        l.matricule = texte(rang, 1);
        l.valeur = texte(rang, COL_NOTE).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
        // A mark left as it was drawn goes back as the server wrote it (« 12.5 » shown « 12,50 »).
        if (const QTableWidgetItem* note = grille->item(rang, COL_NOTE)) {
            const QString servie = note->data(ROLE_SERVIE).toString();
            if (!servie.isEmpty() && note->text() == note_ecrite(servie)) l.valeur = servie;
        }
        const QTableWidgetItem* absent = grille->item(rang, COL_ABSENT);
        l.absent = absent && absent->checkState() == Qt::Checked;
        l.appreciation = texte(rang, COL_APPRECIATION).trimmed();
        r.append(l);
    }
    return r;
}

void PanneauSaisie::_compter() {
    _minuteur_histogramme->start();
    compte->setText(ligne_de_compte(lignes()));
}

void PanneauSaisie::_dessiner_l_histogramme() {
    ecran::EcranMetier::vider(zone_histogramme);
    if (!tableau || grille->rowCount() == 0) return;
    QStringList valeurs;
    for (const LigneSaisie& l : lignes())
        if (!l.absent && !l.hors_sejour) valeurs << l.valeur;
    const series::Donnees d = series::histogramme_d_une_evaluation(valeurs, tableau->evaluation.bareme);
    if (d.vide()) return;
    auto* carte = new widgets::Carte(REPARTITION + bareme_court(tableau->evaluation.bareme) + QStringLiteral(")"));
    const series::Couples couples = d.couples();
    graphiques::Toile* toile = graphiques::histogramme({couples.begin(), couples.end()}, QStringLiteral("Élèves"));
    toile->chart()->setTitle(QString());
    toile->setMinimumHeight(190);
    toile->setMaximumHeight(210);
    carte->ajouter(toile);
    zone_histogramme->addWidget(carte);
    placer_l_histogramme(liste->parentWidget(), bouton_nouvelle, liste, zone_histogramme);
}

void PanneauSaisie::_marquer(const QList<std::pair<QString, QString>>& refus) {
    for (int rang = 0; rang < grille->rowCount(); ++rang) {
        QTableWidgetItem* premiere = grille->item(rang, 0);
        const QString eleve = premiere ? premiere->data(ROLE_ELEVE).toString() : QString();
        QString phrase;
        for (const auto& [qui, texte] : refus)
            if (qui == eleve) phrase = texte;
        for (int c : {0, COL_NOTE})
            if (QTableWidgetItem* i = grille->item(rang, c)) i->setToolTip(phrase);
    }
}

void PanneauSaisie::enregistrer() {
    if (!tableau || courante.isEmpty()) return;
    valider_l_edition(grille);
    const QList<LigneSaisie> lues = lignes();
    const double bareme = tableau->evaluation.bareme;
    const auto refus = verifier(lues, bareme);
    _marquer(refus);
    if (!refus.isEmpty()) {
        const qsizetype n = refus.size();
        ecran->dire(QString::number(n) + QStringLiteral(" note") + (n > 1 ? QStringLiteral("s") : QString()) +
                        QStringLiteral(" hors barème (sur ") + bareme_court(bareme) +
                        QStringLiteral(") : rien n'est envoyé tant qu'elles ne sont pas corrigées."),
                    QStringLiteral("erreur"));
        return;
    }
    if (!ecran->file || !ecran->client) return;
    // Only what changed on this workstation goes, each line with the state it replaces: a mark
    // changed elsewhere meanwhile is not written over, and the other lines go all the same.
    const QMap<QString, LigneSaisie> remplacees = _remplacees();
    Json notes_ = Json::array(), ecrites = Json::array();
    QSet<QString> envoyes;
    for (const LigneSaisie& l : lues) {
        const LigneSaisie remplacee = remplacees.value(l.eleve, LigneSaisie{.eleve = l.eleve});
        if (!l.meme_saisie(remplacee)) {
            notes_.push_back(l.corps(remplacee));
            envoyes.insert(l.eleve);
        }
        ecrites.push_back(l.ecrite());
    }
    // Nothing changed here while the conflict band waits for a choice: nothing goes, nothing is said saved.
    if (notes_.empty() && !conflits.isEmpty()) return ecran->dire(rien_n_est_envoye(), QStringLiteral("alerte"));
    api::envoi::Geste geste;
    geste.libelle = QStringLiteral("Notes — ") + tableau->evaluation.titre;
    geste.methode = QStringLiteral("POST");
    geste.url = chemin_du_tableau(courante);
    geste.corps = Json{{"notes", notes_}, {"lignes", ecrites}};
    geste.identifiant = identifiant_operation(courante);
    api::envoi::Resultat resultat;
    try {
        resultat = api::envoi::poser(*ecran->client, *ecran->file, geste);
    } catch (const ErreurApi& e) {
        if (valeurs::champ(e.corps, "erreur") == "conflit" && valeurs::champ(e.corps, "conflits").is_object()) {
            _sur_conflit(e.corps);
            garder_la_saisie();  // the lines the server took are saved, the others kept as conflicts
            const QString gardee = courante;
            relire(classe, matiere, periode);
            courante = gardee;
            return;
        }
        QString detail;
        if (e.corps.is_object()) {
            const auto it = e.corps.find("erreurs");
            if (it != e.corps.end() && it->is_object()) {
                QList<std::pair<QString, QString>> du_serveur;
                for (const auto& [cle, valeur] : it->items())
                    du_serveur.append({json::qstring(cle), valeurs::texte(valeur)});
                _marquer(du_serveur);
            }
            detail = valeurs::texte_ou_vide(e.corps, "detail");
            _sur_refus_en_partie(e.corps);
        }
        ecran->dire(ecran::PREFIXE_REFUS + (detail.isEmpty() ? e.message() : detail), QStringLiteral("erreur"));
        return;
    }
    // A line written over a conflict settles it: the teacher wrote it knowing both.
    const qsizetype avant = conflits.size();
    conflits.removeIf([&](const ConflitNote& c) { return envoyes.contains(c.eleve); });
    if (conflits.size() != avant) _ranger_les_conflits();
    if (resultat.differe) {
        tableau = TableauSaisie{tableau->evaluation, lues};
        _dessiner_la_grille(false, true);
        Q_EMIT ecran->reseau(false, QStringLiteral("gardé sur ce poste"));
        Q_EMIT ecran->file_changee();
        ecran->dire(resultat.libelle(), QStringLiteral("alerte"));
        garder_la_saisie();  // saved: no draft left
        // Queued: the list is not read again, which would wait on the server just found silent.
        return;
    } else {
        if (resultat.charge && resultat.charge->is_object()) {
            tableau = TableauSaisie::depuis(*resultat.charge);
            _garder_en_cache(*resultat.charge);
        } else {
            // An answer without the grid: what was typed is what the server took.
            tableau = TableauSaisie{tableau->evaluation, lues};
        }
        lues_ = tableau->lignes;
        _dessiner_la_grille(true, false);
        Q_EMIT ecran->reseau(true, QString());
        ecran->dire(resultat.libelle(), QStringLiteral("info"));
        garder_la_saisie();  // saved: no draft left
    }
    const QString gardee = courante;
    relire(classe, matiere, periode);
    // The list's redraw reopens nothing that is on screen; the drawn grid stays.
    courante = gardee;
}

void PanneauSaisie::_garder_en_cache(const Json& charge) {
    if (!ecran->cache) return;
    const QString chemin = chemin_du_tableau(courante);
    QString annee;
    if (PAR_ANNEE().contains(chemin)) annee = valeurs::texte_de(annees::parametre(*ecran->client), "annee");
    const QString partie = annee.isEmpty() ? ecran->client->ecole : ecran->client->ecole + QLatin1Char('|') + annee;
    ecran->cache->poser(ecran->client->racine(), chemin, charge, partie);
}

bool PanneauSaisie::_modifiable() const { return tableau && tableau->evaluation.modifiable; }

void PanneauSaisie::_faire_tenir_la_liste() {
    ajuster_si_vide(liste);
    ajuster_si_vide(grille);
    if (liste->rowCount() == 0) return;
    const QList<int> tailles = partage->sizes();
    if (tailles.size() != 2) return;
    const int total = tailles.at(0) + tailles.at(1);
    const auto cadre_de = [](QTableWidget* t) {
        return 2 * t->frameWidth() + t->verticalScrollBar()->sizeHint().width() + 2;
    };
    const auto voulue_de = [&](QTableWidget* t) {
        int v = cadre_de(t);
        for (int c = 0; c < t->columnCount(); ++c)
            if (!t->isColumnHidden(c)) v += tableau::largeur_du_contenu(t, c).first;
        return v;
    };
    // Where the list and the grid cannot both be whole, the list leaves out its count of marks
    // and the grid its matricules (the footer counts the marks, the names tell the pupils); where
    // the list still leaves the grid less than its names, marks and absences whole, it leaves out
    // its dates, then its types (a title's tooltip gives both, the line above the grid the type of
    // the open one). The appreciations then come into view as the keyboard reaches them.
    for (int c : {COL_SAISIES, COL_DATE, COL_TYPE}) liste->setColumnHidden(c, false);
    grille->setColumnHidden(COL_MATRICULE, false);
    const bool etroit = total < voulue_de(liste) + LARGEUR_MIN_GRILLE;
    liste->setColumnHidden(COL_SAISIES, etroit);
    grille->setColumnHidden(COL_MATRICULE, etroit);
    if (etroit) {
        int essentiel = cadre_de(grille);
        for (int c : {0, COL_NOTE, COL_ABSENT}) essentiel += tableau::largeur_du_contenu(grille, c).first;
        for (int c : {COL_DATE, COL_TYPE})
            if (voulue_de(liste) + essentiel > total) liste->setColumnHidden(c, true);
        const int gauche = std::min(voulue_de(liste), total - std::min(total / 2, voulue_de(grille)));
        if (gauche != tailles.at(0)) partage->setSizes({gauche, total - gauche});
        return;
    }
    const int voulue = voulue_de(liste);
    const int gauche = std::min(voulue, std::max(tailles.at(0), total - LARGEUR_MIN_GRILLE));
    if (gauche > tailles.at(0)) partage->setSizes({gauche, total - gauche});
}

void PanneauSaisie::_reprendre_l_attente() {
    if (ouverte.isEmpty() || !entete->text().contains(EN_ATTENTE) || _lignes_en_attente(ouverte)) return;
    entete->setText(entete->text().remove(EN_ATTENTE));
    // The banner that said the marks were kept on this workstation is over too.
    if (ecran->bandeau->ton == QStringLiteral("alerte")) ecran->dire(QString());
}

void PanneauSaisie::vider_la_grille(const QString& message) {
    valider_l_edition(grille);
    garder_la_saisie();
    tableau.reset();
    ouverte.clear();
    lues_.clear();
    conflits.clear();
    _dessiner_les_conflits();
    grille->setRowCount(0);
    entete->setText(message);
    compte->clear();
    bouton_enregistrer->setEnabled(false);
    _minuteur_histogramme->start();
    ajuster_si_vide(grille);
}

void PanneauSaisie::nouvelle() {
    if (!classe || !matiere || !periode) return;
    auto* page = new NouvelleEvaluation(*classe, *matiere, *periode, this);
    connect(page, &NouvelleEvaluation::creee, this, [this](const Evaluation& e) { _sur_creation(e); });
    page->open();
    // The first keys typed write the title.
    page->titre_champ->setFocus(Qt::OtherFocusReason);
}

void PanneauSaisie::_sur_creation(const Evaluation& evaluation) {
    courante = evaluation.identifiant;
    relire(classe, matiere, periode);
}

widgets::MenuContextuel* PanneauSaisie::menu_de_la_liste(const QPoint& position) {
    if (menu_) menu_->deleteLater();
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(liste, position);
    auto* menu = new widgets::MenuContextuel(this);
    menu_ = menu;
    if (rang >= 0) {
        menu->geste(
            QStringLiteral("Saisir les notes"), [this] { grille->setFocus(); }, QStringLiteral("ouvrir"));
        widgets::ajouter_la_copie(menu, liste, rang, colonne);
    }
    menu->separer();
    menu->geste(
        QStringLiteral("Nouvelle évaluation…"), [this] { nouvelle(); }, QStringLiteral("nouveau"),
        bouton_nouvelle->isEnabled());
    menu->ouvrir(liste->viewport()->mapToGlobal(position));
    return menu;
}

// --- The new-evaluation page -------------------------------------------------------------------

NouvelleEvaluation::NouvelleEvaluation(const Classe& classe_, const Matiere& matiere_, const Periode& periode_,
                                       PanneauSaisie* panneau_)
    : modale::Page(QStringLiteral("Nouvelle évaluation"),
                   classe_.nom + QStringLiteral(" · ") + matiere_.nom + QStringLiteral(" · ") + periode_.nom, panneau_),
      classe(classe_),
      matiere(matiere_),
      periode(periode_),
      panneau(panneau_),
      reference(nouvelle_reference()),
      titre_champ(new QLineEdit(this)),
      type_champ(new QComboBox(this)),
      date_champ(new QDateEdit(jour_de_l_ecole::aujourdhui(), this)),
      bareme_champ(new nombre::ChampNombre(2, false, this)),
      coefficient_champ(new nombre::ChampNombre(2, false, this)) {
    titre_champ->setPlaceholderText(QStringLiteral("Devoir n° 2 — les fractions"));
    for (const auto& [code, libelle] : TYPES()) type_champ->addItem(libelle, code);
    type_champ->setCurrentIndex(1);
    date_champ->setCalendarPopup(true);
    date_champ->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    gestes_champs::saisir_apres_un_clic(date_champ);
    bareme_champ->poser(classe.note_sur > 0 ? classe.note_sur : 20LL);
    coefficient_champ->poser(1);
    const std::tuple<QString, QWidget*, QString> champs[] = {
        {QStringLiteral("Intitulé *"), titre_champ, QStringLiteral("titre")},
        {QStringLiteral("Type"), type_champ, QStringLiteral("type_eval")},
        {QStringLiteral("Date"), date_champ, QStringLiteral("date")},
        {QStringLiteral("Barème"), bareme_champ, QStringLiteral("bareme")},
        {QStringLiteral("Coefficient"), coefficient_champ, QStringLiteral("coefficient")}};
    for (const auto& [libelle, champ, cle] : champs) {
        auto* l = new QLabel(libelle, this);
        l->setProperty("role", QStringLiteral("discret"));
        corps->addWidget(l);
        corps->addWidget(champ);
        auto* plainte = new QLabel(this);
        plainte->setProperty("role", QStringLiteral("erreur"));
        plainte->setWordWrap(true);
        plainte->hide();
        corps->addWidget(plainte);
        plaintes.insert(cle, plainte);
    }
    connect(bouton(QStringLiteral("Annuler")), &QPushButton::clicked, this, [this] { reject(); });
    bouton_creer = bouton(QStringLiteral("Créer"), QStringLiteral("principal"));
    connect(bouton_creer, &QPushButton::clicked, this, [this] { creer(); });
    etat_initial_ = _etat();
}

QString NouvelleEvaluation::_etat() const {
    return QStringList{titre_champ->text(), type_champ->currentText(), date_champ->date().toString(Qt::ISODate),
                       valeurs::texte(bareme_champ->valeur()), valeurs::texte(coefficient_champ->valeur())}
        .join(QChar(0x1f));
}

bool NouvelleEvaluation::abandonner() {
    fermer_sans_perdre(_etat() != etat_initial_, QStringLiteral("Nouvelle évaluation"),
                       QStringLiteral("Ce qui a été saisi n'est pas enregistré : fermer quand même ?"));
    return true;
}

// --- The screen --------------------------------------------------------------------------------

EcranNotes::EcranNotes(api::client::ClientApi* client_, const capacites::Capacites* capacites_, cache::Cache* cache_,
                       QWidget* parent)
    : ecran::EcranMetier(TITRE, client_, capacites_, cache_, parent),
      trio(new trio::Trio(contenu)),
      onglets(new QTabWidget(contenu)),
      saisie(new PanneauSaisie(this)),
      moyennes(new moyennes::PanneauMoyennes()) {
    connect(trio, &trio::Trio::change, this, [this] { _relire(); });
    corps->addWidget(trio);
    onglets->setDocumentMode(true);
    sans_molette(onglets->tabBar());
    connect(moyennes, &moyennes::PanneauMoyennes::reseau, this, &ecran::EcranMetier::reseau);
    connect(moyennes, &moyennes::PanneauMoyennes::erreur, this,
            [this](const QString& phrase) { dire(phrase, QStringLiteral("erreur")); });
    onglets->addTab(saisie, QStringLiteral("Saisie"));
    onglets->addTab(moyennes, QStringLiteral("Moyennes"));
    onglets->setCurrentIndex(0);
    connect(onglets, &QTabWidget::currentChanged, this, [this] { _relire(); });
    corps->addWidget(onglets, 1);
    // The grid is the table the screen is about: its first rows show on a short screen (the body
    // scrolls rather than squeezing it), a row the keyboard reaches comes into view, and the tabs,
    // the list, the grid and « Enregistrer les notes » keep clear of the floating button.
    poser_tableau_principal(saisie->grille);
}

void EcranNotes::apres_le_rejeu() { saisie->_apres_le_rejeu(); }

void EcranNotes::peupler(const ecran::Demande&) {
    // Read again, the screen stays on the choice made and reads its grid afresh.
    saisie->relire_la_grille_ = true;
    const auto [ens, provenance] = api::enseignant::enseignement(*client, cache);
    Q_EMIT reseau(provenance.en_ligne(), provenance.libelle());
    if (ens.classes.isEmpty()) preciser(SANS_CLASSE);
    trio->peupler(client, cache, ens.classes);
}

void EcranNotes::_relire() {
    const auto [classe, matiere, periode] = trio->courant();
    if (classe) {
        QString t = classe->nom + QStringLiteral(" · ") + classe->ecole;
        if (matiere) t += QStringLiteral(" · ") + matiere->nom;
        if (periode) t += QStringLiteral(" · ") + periode->nom;
        preciser(t);
    }
    if (onglets->currentWidget() == moyennes)
        moyennes->relire(client, cache, classe, matiere, periode);
    else
        saisie->relire(classe, matiere, periode);
}

bool EcranNotes::executer_commande(const QString& commande) {
    if (onglets->currentWidget() != saisie) return false;
    if (commande == QStringLiteral("nouveau")) {
        if (!saisie->bouton_nouvelle->isEnabled()) return false;
        saisie->nouvelle();
        return true;
    }
    if (commande == QStringLiteral("enregistrer")) {
        if (!saisie->bouton_enregistrer->isEnabled()) return false;
        saisie->bouton_enregistrer->click();
        return true;
    }
    if (commande == QStringLiteral("supprimer")) {
        if (!saisie->grille->hasFocus()) return false;
        return saisie->effacer(saisie->grille->currentRow(), saisie->grille->currentColumn());
    }
    return false;
}

QAbstractButton* EcranNotes::bouton(page::Bouton quoi) const {
    if (quoi == page::Bouton::nouveau) return saisie->bouton_nouvelle;
    if (quoi == page::Bouton::principal) return saisie->bouton_enregistrer;
    return nullptr;
}

QComboBox* EcranNotes::choix_classe() const { return trio->choix_classe; }

QStringList EcranNotes::classes() const {
    QStringList ids;
    for (const auto& c : trio->classes) ids.append(c.identifiant);
    return ids;
}

}  // namespace notes
