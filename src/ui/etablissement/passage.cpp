/*
 * Builds the year-transition screen and fills it from one server answer. The cycle runs from
 * `demande()`, which packs the three choosers into one request text, to `peupler()`, which unpacks
 * it, asks the server, stores the answer in `charge`, refills the choosers and calls
 * `_dessiner()`. Drawing reads `charge` alone, and a change in a chooser starts the cycle again
 * through `_relire()`. `en_cours_` keeps a refill from starting a second reading, and
 * `ecole_des_choix_` keeps ids of one school from being sent for another. The decisions, classes
 * and ticks set in the rows live only in the table's cell widgets.
 */
#include "ui/etablissement/passage.h"

#include "api/annees.h"
#include "api/client.h"
#include "api/etablissement.h"
#include "regles/series/series.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/modale.h"
#include "ui/kit/role.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <charconv>
#include <cmath>

namespace ui::passage {

namespace {

QString texte(const Json& o, std::string_view cle) { return valeurs::texte_ou_vide(o, cle); }
// Only a JSON boolean `true` counts: a missing field, 1 or the text "true" all read as false.
bool vrai(const Json& o, std::string_view cle) {
    const Json& v = valeurs::champ(o, cle);
    return v.is_boolean() && v.get<bool>();
}
QString compte(long long n) { return compte_fr::entier(n); }

// The answer's list under `cle`, an empty list when it is not one.
const Json& liste(const Json& charge, std::string_view cle) {
    // Static because the function returns a reference: the empty list must outlive the call.
    // Otherwise the reference leads into `charge`, and holds only until the next answer replaces
    // it.
    static const Json VIDE = Json::array();
    const Json& l = valeurs::champ(charge, cle);
    return l.is_array() ? l : VIDE;
}

// A number written with `decimales` fixed decimals (-1: shortest form) and a decimal comma.
QString chiffre(double v, int decimales) {
    // `std::to_chars` ignores the locale, so the point replaced below is the only separator it can
    // write. 12.5 with 2 decimals gives "12,50"; 20.0 in shortest form gives "20".
    std::array<char, 64> tampon{};
    const auto fin = decimales < 0 ? std::to_chars(tampon.data(), tampon.data() + tampon.size(), v)
                                   : std::to_chars(tampon.data(), tampon.data() + tampon.size(), v,
                                                   std::chars_format::fixed, decimales);
    // A number that needs more than the 64 characters, such as 1e100 in fixed form, gives an empty
    // text rather than a cut one.
    if (fin.ec != std::errc()) return QString();
    return QString::fromLatin1(tampon.data(), static_cast<qsizetype>(fin.ptr - tampon.data()))
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

// The receiving year of the answer among its years; an empty object when it is not there.
Json annee_cible(const Json& charge) {
    // The year is looked up in `annees`, not in `annees_cible`. The caller tests the result with
    // `empty()`, so the empty object is what stands for "no receiving year".
    const Json& cible = valeurs::champ(charge, "cible");
    for (const Json& a : liste(charge, "annees"))
        if (!cible.is_null() && valeurs::champ(a, "id") == cible) return a;
    return Json::object();
}

// Translates the server's tone word into the kit's; a word not listed here, or none, becomes
// "neutre".
QString ton_de(const QString& ton) {
    if (ton == QLatin1String("mint")) return QStringLiteral("ok");
    if (ton == QLatin1String("amber")) return QStringLiteral("alerte");
    if (ton == QLatin1String("coral")) return QStringLiteral("erreur");
    return QStringLiteral("neutre");
}

}  // namespace

// An average of zero is still an average: 0 without a scale reads "0,00 / 20", while null or a
// value that gives no finite number reads as a dash.
QString moyenne_lue(const Json& moyenne, const Json& bareme) {
    const std::optional<double> m = moyenne.is_null() ? std::nullopt : valeurs::reel(moyenne);
    if (!m || !std::isfinite(*m)) return QStringLiteral("\u2014");
    // An absent, unreadable, zero or non-finite scale falls back to 20, so the text always has a
    // usable denominator.
    double b = valeurs::vide(bareme) ? 20.0 : valeurs::reel_ou(bareme, 20.0);
    if (!std::isfinite(b) || b == 0) b = 20.0;
    return chiffre(valeurs::arrondi_pair(*m, 2), 2) + QStringLiteral(" / ") + chiffre(b, -1);
}

// Widgets are created first and the choosers' signals connected near the end, so that building the
// screen does not itself ask for a reading.
EcranPassage::EcranPassage(api::client::ClientApi* client_, const capacites::Capacites* capacites_,
                           cache::Cache* cache_, QWidget* parent)
    : EcranMetier(TITRE, client_, capacites_, cache_, parent) {
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(10);
    choix_source = new QComboBox;
    choix_cible = new QComboBox;
    choix_classe_ = new selecteur::Selecteur(nullptr, QStringLiteral("Classe…"));
    const std::array<std::pair<QString, QComboBox*>, 3> choix = {
        std::pair<QString, QComboBox*>{QStringLiteral("De"), choix_source},
        {QStringLiteral("vers"), choix_cible},
        {QStringLiteral("classe"), choix_classe_}};
    // Same order as `choix`: the loop pairs the two by index, and these keys are how
    // `refus_des_champs` finds the label under a given chooser.
    const std::array<QString, 3> cles = {QStringLiteral("source"), QStringLiteral("cible"), QStringLiteral("classe")};
    for (std::size_t k = 0; k < choix.size(); ++k) {
        const auto& [mot, boite] = choix[k];
        boite->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        boite->setMinimumWidth(140);
        rangee->addWidget(discret(mot), 0, Qt::AlignTop);
        auto* colonne = new QVBoxLayout;
        colonne->setSpacing(2);
        colonne->addWidget(boite);
        auto* refus = new QLabel;
        refus->setProperty("role", QStringLiteral("erreur"));
        refus->setWordWrap(true);
        refus->setHidden(true);
        colonne->addWidget(refus);
        refus_des_champs[cles[k]] = refus;
        rangee->addLayout(colonne);
    }
    rangee->addStretch(1);
    corps->addLayout(rangee);

    auto* barre = new widgets::BarreOutils;
    avancement = new QLabel;
    avancement->setObjectName(QStringLiteral("SousTitre"));
    barre->addWidget(avancement);
    barre->addStretch();
    bouton_tout = new QPushButton(TOUT_COCHER);
    bouton_tout->setProperty("role", QStringLiteral("discret"));
    bouton_reconduire = new QPushButton(QStringLiteral("Reconduire les élèves cochés"));
    role::poser(bouton_reconduire, role::PRINCIPAL);
    barre->addWidget(bouton_tout);
    barre->addWidget(bouton_reconduire);
    connect(bouton_tout, &QPushButton::clicked, this, [this] { _cocher(true); });
    connect(bouton_reconduire, &QPushButton::clicked, this, [this] { reconduire(); });
    corps->addWidget(barre);

    zone_graphique = new QWidget(contenu);
    graphique = new QHBoxLayout(zone_graphique);
    graphique->setContentsMargins(0, 0, 0, 0);
    graphique->setSpacing(18);
    corps->addWidget(zone_graphique);

    tableau = new QTableWidget(0, static_cast<int>(COLONNES.size()));
    tableau::habiller(tableau, COLONNES, 1);
    tableau->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Tab leaves the table for the tick boxes and choosers of its rows rather than walking its cells.
    tableau->setTabKeyNavigation(false);
    // The position comes in the viewport's coordinates, which leave out the headers, so it is the
    // viewport and not the table that maps it to the screen.
    widgets::clavier_du_tableau(tableau, {}, [this](const QPoint& position) {
        menu_contextuel(position)->ouvrir(tableau->viewport()->mapToGlobal(position));
    });
    corps->addWidget(tableau, 1);

    _minuteur_largeur = new QTimer(this);
    _minuteur_largeur->setSingleShot(true);
    // Single shot at zero delay: it fires once control is back in the event loop, and starting it
    // several times before then still gives one pass of `_selon_la_largeur()`.
    _minuteur_largeur->setInterval(0);
    connect(_minuteur_largeur, &QTimer::timeout, this, [this] { _selon_la_largeur(); });
    tableau->installEventFilter(this);
    poser_tableau_principal(tableau);
    // The chart has no fold: on a short screen the table's first rows come first, the chart below.
    poser_vue_d_ensemble(zone_graphique, nullptr, std::nullopt, true);

    // The cast gives the three entries one type, which the braced list needs to be deduced.
    for (QComboBox* boite : {choix_source, choix_cible, static_cast<QComboBox*>(choix_classe_)})
        connect(boite, &QComboBox::currentIndexChanged, this, [this](int i) { _relire(i); });
    // Nothing can be ticked or carried over before a first answer; `_dessiner()` sets the state of
    // both buttons afterwards.
    bouton_tout->setEnabled(false);
    bouton_reconduire->setEnabled(false);
}

// `recherche` is always three ids joined by bars, source, receiving year, class, as `peupler()`
// splits it: "7|8|31" names all three, "7||" only the source. The two methods must keep the same
// order.
ecran::Demande EcranPassage::demande() const {
    ecran::Demande d;
    d.ecole = client ? client->ecole : QString();
    d.annee = client ? annees::empreinte(*client) : QString();
    // The choosers hold the years and classes of the school they were filled for: for another
    // school none is named.
    if (d.ecole == ecole_des_choix_)
        d.recherche =
            _choisi(choix_source) + QLatin1Char('|') + _choisi(choix_cible) + QLatin1Char('|') + _choisi(choix_classe_);
    else
        d.recherche = QStringLiteral("||");
    return d;
}

// Entries carry the server's id as data, so the id is returned and not the label shown.
QString EcranPassage::_choisi(const QComboBox* boite) {
    if (!boite || boite->currentIndex() < 0) return QString();
    return boite->currentData().toString();
}

// While `peupler()` refills the choosers, a change of index is the server's choice and not the
// person's; reading again then would start a request from within the handling of the last one.
void EcranPassage::_relire(int) {
    if (!en_cours_) charger();
}

void EcranPassage::_remplir(QComboBox* boite, const Json& lignes, const Json& choisi, const char* cle) {
    // The former state is kept and put back at the end, so a caller that had already blocked the
    // signals finds them still blocked.
    const bool bloque = boite->blockSignals(true);
    boite->clear();
    if (lignes.is_array())
        for (const Json& l : lignes) boite->addItem(texte(l, cle), texte(l, "id"));
    // An id that is no longer in the list falls back to the first entry. With no id given, the
    // index is left as filling the box set it.
    const QString voulu = valeurs::texte_ou_vide(choisi);
    if (!voulu.isEmpty() && boite->count() > 0) {
        const int i = boite->findData(voulu);
        boite->setCurrentIndex(i < 0 ? 0 : i);
    }
    boite->blockSignals(bloque);
}

void EcranPassage::peupler(const ecran::Demande& demande_) {
    QStringList parts = demande_.recherche.split(QLatin1Char('|'));
    // Padding guarantees that `parts[0]` to `parts[2]` exist whatever the text held: an empty
    // `recherche` splits into one part, and indexing past it would be out of range.
    parts << QString() << QString() << QString();
    if (!client) return;
    // The call comes before any change of state: should it throw, `charge`, the choosers and
    // `ecole_des_choix_` still agree with one another and the last drawing stays.
    Json reponse = api::etablissement::passage(*client, parts[0], parts[1], parts[2]);
    charge = reponse.is_object() ? std::move(reponse) : Json::object();
    // Taken from the request and not from the client, whose school may differ by now; `demande()`
    // compares the two and then names no id.
    ecole_des_choix_ = demande_.ecole;
    Q_EMIT reseau(true, QString());
    en_cours_ = true;
    // Lowers the flag on every way out. If a refill threw and left it raised, `_relire()` would
    // ignore the choosers from then on.
    struct Retour {
        bool& drapeau;
        ~Retour() { drapeau = false; }
    } retour{en_cours_};
    // The answer's own `source`, `cible` and `classe` become current, so ids left empty in the
    // request show what the server settled on. Without an `annees_cible` key, the receiving
    // chooser offers all the years.
    _remplir(choix_source, liste(charge, "annees"), valeurs::champ(charge, "source"), "libelle");
    // Only a year after the one the pupils leave receives them.
    _remplir(choix_cible, charge.contains("annees_cible") ? liste(charge, "annees_cible") : liste(charge, "annees"),
             valeurs::champ(charge, "cible"), "libelle");
    _remplir(choix_classe_, liste(charge, "classes"), valeurs::champ(charge, "classe"), "nom");
    en_cours_ = false;
    _dessiner();
}

// Returns copies, in the answer's order; element n is row n of the table.
std::vector<Json> EcranPassage::_lignes() const {
    const Json& toutes = liste(charge, "lignes");
    std::vector<Json> lignes;
    for (const Json& l : toutes) {
        if (static_cast<int>(lignes.size()) >= MAX_LIGNES) break;
        lignes.push_back(l);
    }
    return lignes;
}

// Redraws everything from `charge`. The cell widgets are built anew for each row, so ticks and
// choices the person made do not survive a redraw, and a pointer to an earlier row widget must not
// be kept.
void EcranPassage::_dessiner() {
    const std::vector<Json> lignes = _lignes();
    const long long en_tout = static_cast<long long>(liste(charge, "lignes").size());
    const Json& accueil = liste(charge, "classes_cible");
    const Json& progres = valeurs::objet_ou_vide(valeurs::champ(charge, "avancement"));
    const Json cible = annee_cible(charge);
    // Three cases: a source year but nothing in the receiving chooser, so a year has to be
    // created; a year not chosen or not found; both years known, which alone gives the counts and
    // progress.
    if (!valeurs::vide(valeurs::champ(charge, "source")) && cible.empty() && choix_cible->count() == 0) {
        preciser(QStringLiteral("Aucune année scolaire après ") + choix_source->currentText() +
                 QStringLiteral(" : créez celle qui accueille ses élèves."));
        avancement->setText(QStringLiteral("Il faut deux années scolaires : créez celle qui accueille."));
    } else if (valeurs::vide(valeurs::champ(charge, "source")) || cible.empty()) {
        preciser(QStringLiteral("Choisissez l'année de départ et l'année d'accueil."));
        avancement->setText(QStringLiteral("Il faut deux années scolaires : créez celle qui accueille."));
    } else {
        // Counted over the drawn rows, not the whole answer: with 230 pupils the line speaks of
        // 200 and ends with "200 premiers élèves sur 230". The test is on the label in `decision`,
        // so "Exclu" enters neither count.
        long long admis = 0, redouble = 0, sans = 0;
        for (const Json& l : lignes) {
            const QString decision = texte(l, "decision");
            admis += decision == QLatin1String("Admis") ? 1 : 0;
            redouble += decision == QLatin1String("Redouble") ? 1 : 0;
            sans += vrai(l, "sans_classe") ? 1 : 0;
        }
        QString sous_titre = compte(static_cast<long long>(lignes.size())) +
                             QStringLiteral(" élèves à reconduire vers ") + texte(cible, "libelle") +
                             QStringLiteral(" · ") + compte(admis) + QStringLiteral(" admis · ") + compte(redouble) +
                             QStringLiteral(" redoublent");
        if (sans > 0) sous_titre += QStringLiteral(" · ") + compte(sans) + QStringLiteral(" sans classe d'accueil");
        // Beyond the cap, the person is told that the others are neither shown nor carried over.
        if (en_tout > MAX_LIGNES)
            sous_titre +=
                QStringLiteral(" · ") + compte(MAX_LIGNES) + QStringLiteral(" premiers élèves sur ") + compte(en_tout);
        preciser(sous_titre);
        // Progress values may come as integers, decimals or text; each is written in its own way,
        // and an empty one reads "0".
        const auto lu = [&](std::string_view cle) {
            const Json& v = valeurs::champ(progres, cle);
            if (v.is_number_integer() || v.is_number_unsigned()) return compte(valeurs::entier_ou(v, 0));
            if (v.is_number()) return tableau::nombre_lisible(v);
            return valeurs::vide(v) ? QStringLiteral("0") : valeurs::texte(v);
        };
        avancement->setText(QStringLiteral("Reconduction : ") + lu("faits") + QStringLiteral(" sur ") + lu("total") +
                            QStringLiteral(" élèves — ") + lu("taux") + QStringLiteral(" %"));
    }

    tableau->setRowCount(static_cast<int>(lignes.size()));
    int largeur_decision = 0, largeur_accueil = 0;
    QSet<QString> actuelles;
    for (int rang = 0; rang < static_cast<int>(lignes.size()); ++rang) {
        const Json& l = lignes[static_cast<std::size_t>(rang)];
        const bool deja = vrai(l, "deja_inscrit");
        const bool sans_classe = vrai(l, "sans_classe");
        auto* boite = new QCheckBox;
        // A pupil already enrolled is unticked and locked; one without a receiving class starts
        // unticked but can be ticked once a class is chosen.
        boite->setChecked(!deja && !sans_classe);
        boite->setEnabled(!deja);
        boite->setAccessibleName(QStringLiteral("Cocher ") + texte(l, "eleve_nom"));
        tableau->setCellWidget(rang, COCHE, _centre(boite));
        // Connected after `setChecked`, so building 200 rows does not recompute the button 200
        // times; one call after the loop does it.
        connect(boite, &QCheckBox::toggled, this, [this] { _dire_le_bouton_tout(); });

        tableau::Cellule nom{.texte = texte(l, "eleve_nom")};
        nom.fort = true;
        tableau::poser_cellule(tableau, rang, 1, nom);
        // The state says where the pupil stands in the carry-over; the decision has its own column.
        const QString etat = deja          ? QStringLiteral("Déjà inscrit")
                             : sans_classe ? QStringLiteral("Sans classe")
                                           : A_INSCRIRE;
        QStringList bulle;
        if (!texte(l, "matricule").isEmpty()) bulle << QStringLiteral("Matricule ") + texte(l, "matricule");
        if (!etat.isEmpty()) bulle << etat;
        if (QTableWidgetItem* it = tableau->item(rang, 1)) it->setToolTip(bulle.join(QStringLiteral(" · ")));

        tableau::Cellule matricule{.texte = texte(l, "matricule")};
        matricule.code = true;
        tableau::poser_cellule(tableau, rang, 2, matricule);
        tableau::poser_cellule(tableau, rang, 3, texte(l, "classe_actuelle_nom"));
        // Gathers the distinct current classes: with one or none the column would repeat itself,
        // and it is hidden after the loop.
        actuelles.insert(texte(l, "classe_actuelle_nom"));

        tableau::Cellule moyenne{.texte = moyenne_lue(valeurs::champ(l, "moyenne"), valeurs::champ(l, "bareme"))};
        moyenne.nombre = true;
        tableau::poser_cellule(tableau, rang, 4, moyenne);
        // Measured with the item's own font, hence after `poser_cellule` has created it.
        if (QTableWidgetItem* it = tableau->item(rang, 4))
            it->setData(tableau::ROLE_LARGEUR,
                        QFontMetrics(it->font()).horizontalAdvance(moyenne.texte) + tableau::MARGE_COLONNE);

        // The item data is the decision's code, the text its label. `decision` only tells whether
        // something was proposed; the `redouble` flag then picks between "redouble" and "admis",
        // so "exclu" is never preselected.
        auto* decision = new QComboBox;
        for (const auto& [code, libelle] : DECISIONS) decision->addItem(libelle, code);
        // A pupil without an average has no decision proposed: the person gives one.
        decision->setCurrentIndex(
            valeurs::vide(valeurs::champ(l, "decision"))
                ? -1
                : decision->findData(vrai(l, "redouble") ? QStringLiteral("redouble") : QStringLiteral("admis")));
        decision->setAccessibleName(QStringLiteral("Décision de ") + texte(l, "eleve_nom"));
        // The first entry, with empty data, stands for no class; a proposed class that is not
        // among `classes_cible` falls back to it.
        auto* recoit = new QComboBox;
        recoit->addItem(QStringLiteral("— aucune —"), QString());
        for (const Json& c : accueil) recoit->addItem(texte(c, "nom"), texte(c, "id"));
        const int i = recoit->findData(texte(l, "classe_cible"));
        recoit->setCurrentIndex(i < 0 ? 0 : i);
        recoit->setAccessibleName(QStringLiteral("Classe d'accueil de ") + texte(l, "eleve_nom"));
        // Each row's choosers hold the same entries, so the first row's widths serve for the
        // others and the measuring is done once.
        if (largeur_decision == 0) {
            largeur_decision = _largeur_de_liste(decision);
            largeur_accueil = _largeur_de_liste(recoit);
        }
        // An empty cell lies under each chooser to carry its width, since a cell widget has no
        // table item of its own.
        tableau::Cellule sous_decision{};
        sous_decision.largeur = largeur_decision;
        tableau::poser_cellule(tableau, rang, DECISION, sous_decision);
        tableau::Cellule sous_accueil{};
        sous_accueil.largeur = largeur_accueil;
        tableau::poser_cellule(tableau, rang, ACCUEIL, sous_accueil);
        tableau->setCellWidget(rang, DECISION, decision);
        tableau->setCellWidget(rang, ACCUEIL, recoit);

        tableau::Cellule pilule{.texte = etat};
        // The server's tone is used only for a pupil who is not simply to be enrolled: "amber" on
        // a pupil without a class gives "alerte", while "À inscrire" stays "ok" whatever the tone
        // says.
        pilule.ton = deja || sans_classe ? ton_de(texte(l, "ton")) : QStringLiteral("ok");
        tableau::poser_cellule(tableau, rang, 7, pilule);
        if (sans_classe)
            if (QTableWidgetItem* it = tableau->item(rang, 7))
                it->setToolTip(
                    QStringLiteral("Aucune classe d'accueil proposée : choisissez-en une avant de reconduire."));
    }
    // One entry per column; only the average's header is marked as a number, to line up with its
    // cells.
    std::vector<tableau::Cellule> entetes(COLONNES.size());
    entetes[4].nombre = true;
    tableau::aligner_entete(tableau, entetes);
    // Set before `_selon_la_largeur()`, which then works on the columns really shown.
    tableau->setColumnHidden(3, actuelles.size() <= 1);
    _selon_la_largeur();
    // Depends on there being rows, not on ticks: the button stays enabled when no box is ticked.
    bouton_reconduire->setEnabled(!lignes.empty());
    _dire_le_bouton_tout();
    _dessiner_les_decisions(lignes);
}

}  // namespace ui::passage
