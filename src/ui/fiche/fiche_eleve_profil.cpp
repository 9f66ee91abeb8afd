// The pupil record's profile tab: the civil status and guardian cards, the fee schedule card and
// the figure cards; and the averages chart of the grades tab.
#include "ui/fiche/fiche_eleve.h"

#include "regles/sejour.h"
#include "regles/series/series.h"
#include "socle/jour_de_l_ecole.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/cartes.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/tableau.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"

#include <QChart>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fiche {

namespace {

// Builds the profile page from the record's JSON, and the averages chart of the grades page from
// the local mirror. _dessiner_le_profil lays out two columns and asks one builder per card; the
// two cards about former years and former schools return nullptr when there is nothing to list.
// The fee card draws its chart from the schedule in the record, or from the mirror's enrolments
// and payments when that schedule is null. The settlement buttons are kept in member lists that
// are cleared at each rebuild. For the averages, marks are first filtered by the pupil's stay, and
// what is left decides which classes' report cards are read.
std::vector<Json> liste_de(const Json& source, std::string_view cle) {
    const Json& v = valeurs::champ(source, cle);
    return v.is_array() ? std::vector<Json>(v.begin(), v.end()) : std::vector<Json>();
}

// The non-empty texts of the values, joined.
QString joindre(std::initializer_list<Json> valeurs_, const QString& separateur) {
    QStringList morceaux;
    // A text that is empty once trimmed is skipped with its separator, so "Mère" with a blank
    // profession gives "Mère" and not "Mère · ".
    for (const Json& v : valeurs_)
        if (const QString t = valeurs::sans_blancs(_texte(v)); !t.isEmpty()) morceaux << t;
    return morceaux.join(separateur);
}

// An unreadable scale falls back to 0, and 0 in turn becomes 20, so a missing scale and an
// explicit zero both read "sur 20".
double bareme_de(const Json& resultats) {
    const double b = valeurs::reel_ou(valeurs::champ(resultats, "bareme"), 0.0);
    return b == 0.0 ? 20.0 : b;
}

}  // namespace

// Redraws the whole page: it is emptied, then one row of two columns is built and attached at the
// end. The left column holds the civil status and the guardian, the right one the money cards and
// the figures.
void FicheEleve::_dessiner_le_profil(const Json& fiche_, const Json& eleve, const Json& inscription) {
    _vider(page_profil);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(18);

    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(18);
    Champs civil;
    // Only an explicit false adds the state row. A record without the is_active key shows none,
    // the same as an active pupil.
    if (valeurs::champ(eleve, "is_active") == false)
        civil.emplace_back(
            QStringLiteral("État"),
            Json(json::utf8(joindre({valeurs::champ(eleve, "etat_libelle"), valeurs::champ(eleve, "precision_inactif")},
                                    QStringLiteral(" \u2014 ")))));
    // The date is formatted only when there is one. An empty text goes through as it is, and
    // _carte_de_champs leaves its display to _ou_tiret like any other value.
    const QString inscrit = _texte(valeurs::champ(inscription, "date_inscription"));
    civil.emplace_back(QStringLiteral("Sexe"), valeurs::champ(eleve, "sexe_libelle"));
    civil.emplace_back(QStringLiteral("Lieu de naissance"), valeurs::champ(eleve, "lieu_naissance"));
    civil.emplace_back(QStringLiteral("Nationalité"), valeurs::champ(eleve, "nationalite"));
    civil.emplace_back(QStringLiteral("Inscrit le"),
                       Json(json::utf8(inscrit.isEmpty() ? QString() : tableau::date_lisible(inscrit))));
    civil.emplace_back(QStringLiteral("Adresse"), valeurs::champ(eleve, "adresse"));
    gauche->addWidget(_carte_de_champs(QStringLiteral("État civil"), civil));

    const Json& tuteur = objet_de(fiche_, "tuteur");
    Champs garant;
    // With no guardian the card stays, with a single row: the label itself carries the notice and
    // the value is the phone number held on the pupil.
    if (!tuteur.empty()) {
        garant.emplace_back(QStringLiteral("Nom"), valeurs::champ(tuteur, "nom_complet"));
        garant.emplace_back(
            QStringLiteral("Lien"),
            Json(json::utf8(joindre({valeurs::champ(tuteur, "lien_libelle"), valeurs::champ(tuteur, "profession")},
                                    QStringLiteral(" \u00B7 ")))));
        garant.emplace_back(QStringLiteral("Téléphone"), valeurs::champ(tuteur, "telephone"));
        garant.emplace_back(QStringLiteral("Quartier"), valeurs::champ(tuteur, "quartier"));
    } else {
        garant.emplace_back(QStringLiteral("Aucun tuteur rattaché \u2014 contact rapide"),
                            valeurs::champ(eleve, "telephone_parent"));
    }
    gauche->addWidget(_carte_de_champs(QStringLiteral("Tuteur légal"), garant));
    // The stretch at the foot of each column takes up the spare height, so the shorter column
    // keeps its cards at the top instead of spreading them.
    gauche->addStretch(1);
    // The factors 5 and 7 share the width left after the gap: a row of 1218 px gives 500 px here
    // and 700 px to the right column, as long as the contents' minimum widths allow it.
    rangee->addLayout(gauche, 5);

    auto* droite = new QVBoxLayout;
    droite->setSpacing(18);
    droite->addWidget(_carte_echeancier(fiche_));
    // Both builders may return nullptr, hence the tests. They must be called even when nothing
    // will show, because they also clear the button lists of the previous drawing.
    if (widgets::Carte* arrieres = _carte_des_arrieres(fiche_)) droite->addWidget(arrieres);
    if (widgets::Carte* avoirs = _carte_des_avoirs_laisses(fiche_)) droite->addWidget(avoirs);
    // The figures flow in as many columns as the record's width holds.
    auto* chiffres = new widgets::GrilleDeCartes;
    QList<QWidget*> cartes_;
    for (const cartes::Indicateur& i : _indicateurs(fiche_)) cartes_ << cartes::carte_chiffre(i);
    chiffres->poser(cartes_);
    droite->addWidget(chiffres);
    droite->addStretch(1);
    rangee->addLayout(droite, 7);

    // The cast is unchecked, so page_profil must carry a QVBoxLayout. Attaching the row to it is
    // also what gives the cards their parent widget: until then they sit in layouts that belong to
    // no widget.
    static_cast<QVBoxLayout*>(page_profil->layout())->addLayout(rangee);
}

// Lays the fields out one per row, in the order of the list, with the label in column 0 and the
// value in column 1. The card comes back without a parent; the caller hands it over by adding it
// to a layout.
widgets::Carte* FicheEleve::_carte_de_champs(const QString& titre_carte, const Champs& champs) {
    auto* carte = new widgets::Carte(titre_carte);
    auto* grille = new QGridLayout;
    grille->setHorizontalSpacing(18);
    grille->setVerticalSpacing(10);
    const theme::Theme& t = theme::Theme::actuel();
    int rang = 0;
    for (const auto& [libelle, valeur] : champs) {
        auto* etiquette = new QLabel(libelle.toUpper());
        // Plain text is forced on labels and values because QLabel otherwise guesses the format,
        // and a typed value that looks like markup would be rendered instead of shown.
        etiquette->setTextFormat(Qt::PlainText);
        etiquette->setObjectName(QStringLiteral("Etiquette"));
        grille->addWidget(etiquette, rang, 0, Qt::AlignTop);
        auto* texte = new QLabel(_ou_tiret(valeur));
        texte->setTextFormat(Qt::PlainText);
        texte->setWordWrap(true);
        // Lets a phone number or an address be selected and copied.
        texte->setTextInteractionFlags(Qt::TextSelectableByMouse);
        texte->setStyleSheet(QStringLiteral("color: ") + t.texte + QStringLiteral("; font-size: 13px;"));
        grille->addWidget(texte, rang, 1);
        ++rang;
    }
    // The value column takes all the spare width, so the labels stay narrow and long values wrap
    // later.
    grille->setColumnStretch(1, 1);
    carte->ajouter_rangee(grille);
    return carte;
}

// ---- Fee schedule ----

widgets::Carte* FicheEleve::_carte_echeancier(const Json& fiche_) {
    auto* carte = new widgets::Carte(QStringLiteral("Échéancier de scolarité"));
    const Json& echeances = valeurs::champ(fiche_, "echeancier");
    // Null and an empty array are two different cases. Null gives the notice and a chart computed
    // from the mirror, with neither pill nor table; an empty array goes on below and gives a pill
    // and a table without rows.
    if (echeances.is_null()) {
        auto* avis = new QLabel(SANS_ECHEANCIER);
        avis->setObjectName(QStringLiteral("SousTitre"));
        avis->setWordWrap(true);
        carte->ajouter(avis);
        _graphique_de_l_echeancier(carte, _echeancier_du_miroir(fiche_));
        return carte;
    }
    // Any value that is not an array counts as no instalment. The chart receives every line, while
    // the table below stops at MAX_LIGNES.
    const std::vector<Json> lignes =
        echeances.is_array() ? std::vector<Json>(echeances.begin(), echeances.end()) : std::vector<Json>();
    _graphique_de_l_echeancier(carte, series::echeancier_de_la_fiche(lignes));

    const Json& reste = valeurs::champ(fiche_, "reste_a_payer");
    // One test decides both the text and the tone of the pill, so the two cannot disagree.
    const bool solde = valeurs::vide(reste);
    auto* pilule =
        new widgets::Pastille(solde ? QStringLiteral("Soldé") : _montant(reste) + QStringLiteral(" restants"),
                              solde ? QStringLiteral("ok") : QStringLiteral("alerte"));
    carte->ajouter(pilule);
    // The alignment comes after the insertion because QLayout::setAlignment only acts on a widget
    // the layout already holds. Without it the pill would stretch across the card.
    carte->corps->setAlignment(pilule, Qt::AlignLeft);

    auto* table = new QTableWidget;
    tableau::habiller(table,
                      {QStringLiteral("Échéance"), QStringLiteral("Date limite"), QStringLiteral("Dû"),
                       QStringLiteral("Versé"), QStringLiteral("État")},
                      0);
    // std::min needs both operands in one type, hence the explicit size_t; the result is cast back
    // because Qt counts rows in int.
    const int rangs = static_cast<int>(std::min<std::size_t>(lignes.size(), MAX_LIGNES));
    table->setRowCount(rangs);
    // An empty amount is written as zero, so the due and paid columns have no blank cell.
    const auto montant = [](const Json& v) { return tableau::nombre_lisible(valeurs::vide(v) ? Json(0) : v); };
    for (int r = 0; r < rangs; ++r) {
        const Json& e = lignes[static_cast<std::size_t>(r)];
        tableau::poser_cellule(table, r, 0,
                               tableau::Cellule{.texte = _texte(valeurs::champ(e, "libelle")), .fort = true});
        tableau::poser_cellule(
            table, r, 1,
            tableau::Cellule{.texte = tableau::date_lisible(_texte(valeurs::champ(e, "date_limite"))), .fixe = true});
        tableau::poser_cellule(table, r, 2,
                               tableau::Cellule{.texte = montant(valeurs::champ(e, "montant_du")), .nombre = true});
        tableau::poser_cellule(table, r, 3,
                               tableau::Cellule{.texte = montant(valeurs::champ(e, "montant_verse")), .nombre = true});
        // The record names a tone that TONS() translates for the kit; a name it does not know
        // falls back to neutral.
        tableau::poser_cellule(
            table, r, 4,
            tableau::Cellule{.texte = _texte(valeurs::champ(e, "statut")),
                             .ton = TONS().value(_texte(valeurs::champ(e, "ton")), QStringLiteral("neutre"))});
    }
    // One cell per column, in the order of the titles above. Only the due and paid columns are
    // marked as numbers, so their headers line up with the figures beneath. A new column needs its
    // entry here too.
    tableau::aligner_entete(table, {tableau::Cellule{}, tableau::Cellule{}, tableau::Cellule{.nombre = true},
                                    tableau::Cellule{.nombre = true}, tableau::Cellule{}});
    // The menu entry mirrors the collect button: it is offered only while that button is not
    // hidden, which is tested when the menu is filled. isHidden is used rather than isVisible,
    // which is also false when a parent is not on screen. The row index is ignored, since
    // _encaisser takes no instalment.
    widgets::tableau_de_lecture(
        table, {}, [](int) { return false; },
        [this](widgets::MenuContextuel* menu, int) {
            if (!bouton_encaisser->isHidden()) menu->geste(QStringLiteral("Encaisser…"), [this] { _encaisser(); });
        });
    // 44 px plus 34 px a row, with at least one row counted and a ceiling of 320: no row gives 78,
    // three rows 146, eight rows 316, and nine would need 350 and so get 320. Setting minimum and
    // maximum to the same value fixes the height, and the table scrolls past it.
    const int hauteur = std::min(320, 44 + 34 * std::max(1, rangs));
    table->setMinimumHeight(hauteur);
    table->setMaximumHeight(hauteur);
    carte->ajouter(table);
    return carte;
}

// Gives one row per closed year, with its pills and up to two buttons. The lists are cleared
// before the early return: a redraw without arrears must not leave them pointing at the buttons of
// the previous drawing.
widgets::Carte* FicheEleve::_carte_des_arrieres(const Json& fiche_) {
    boutons_des_arrieres.clear();
    boutons_des_avoirs.clear();
    const Json& arrieres = valeurs::champ(fiche_, "arrieres");
    if (!arrieres.is_array() || arrieres.empty()) return nullptr;
    auto* carte = new widgets::Carte(QStringLiteral("Années clôturées"));
    // On a school he left, only that school's debts and credits are settled from here.
    const QString quittee = _ecole_quittee();
    for (const Json& a : arrieres) {
        auto* rangee = new QHBoxLayout;
        rangee->setSpacing(12);
        QString quoi = QStringLiteral("Arriérés ") + _texte(valeurs::champ(a, "annee_libelle"));
        if (const QString classe = _texte(valeurs::champ(a, "classe_nom")); !classe.isEmpty())
            quoi += QStringLiteral(" \u00B7 ") + classe;
        auto* libelle = new QLabel(quoi);
        libelle->setTextFormat(Qt::PlainText);
        libelle->setWordWrap(true);
        rangee->addWidget(libelle, 1);
        const Json& reste = valeurs::champ(a, "reste_a_payer");
        const Json& credit = valeurs::champ(a, "credit");
        // The enrolment the schedule stands on (he holds none of an open year): its debt and its
        // credit are read once, on the schedule's pill; its gestures stay here.
        const bool deja_lu = valeurs::champ(a, "dans_l_echeancier") == true;
        // Debt and credit are tested separately, so a year can show one pill, both or none.
        if (!deja_lu && !valeurs::vide(reste))
            rangee->addWidget(
                new widgets::Pastille(_montant(reste) + QStringLiteral(" restants"), QStringLiteral("alerte")));
        if (!deja_lu && !valeurs::vide(credit))
            rangee->addWidget(new widgets::Pastille(QStringLiteral("Avoir (trop-perçu) ") + _montant(credit),
                                                    QStringLiteral("accent")));
        const QString inscription = _texte(valeurs::champ(a, "inscription"));
        // The school comes from the entry itself, or else from the mirror's copy of the enrolment.
        // If neither gives it, the text stays empty and, on a school he left, the row gets no
        // button.
        QString sienne = _texte(valeurs::champ(a, "ecole"));
        if (sienne.isEmpty() && miroir)
            if (const std::optional<Json> l = miroir->lire(QStringLiteral("inscriptions"), inscription))
                sienne = _texte(valeurs::champ(*l, "ecole"));
        // An empty quittee sets no limit and every row qualifies. Otherwise the codes must be
        // equal: with quittee "A", a debt held by "B" is listed but cannot be settled from here.
        const bool d_ici = quittee.isEmpty() || sienne == quittee;
        const Json echeance = valeurs::champ(a, "echeance");
        // Four conditions together: the right school, something left to pay, an instalment to book
        // it on, and the right to enter accounts. When one is missing, the row remains for reading
        // only.
        if (d_ici && !valeurs::vide(reste) && echeance.is_object() && _peut({"compta_saisie"})) {
            auto* bouton = new QPushButton(QStringLiteral("Encaisser l'arriéré"));
            bouton->setToolTip(QStringLiteral("Reçu ce jour, porté à l'exercice ouvert"));
            // The lambda keeps its own copies of the enrolment and the instalment, because the
            // click comes long after the loop's variables are gone. Having this as context drops
            // the connection if the record is destroyed.
            connect(bouton, &QPushButton::clicked, this,
                    [this, inscription, echeance] { _encaisser_sur(inscription, Json(), echeance); });
            rangee->addWidget(bouton);
            boutons_des_arrieres.push_back(bouton);
        }
        const Json versement = valeurs::champ(a, "versement_a_rendre");
        // A credit is given back by refunding an existing payment, so a row without a
        // versement_a_rendre object keeps its credit pill and gets no button.
        if (d_ici && !valeurs::vide(credit) && versement.is_object() && _peut({"compta_saisie"})) {
            auto* bouton = new QPushButton(QStringLiteral("Rendre l'avoir"));
            bouton->setToolTip(QStringLiteral("Rembourse ce jour un versement que l'avoir couvre en entier"));
            const QString annee = _texte(valeurs::champ(a, "annee_libelle"));
            connect(bouton, &QPushButton::clicked, this,
                    [this, versement, annee] { _rendre_l_avoir(versement, QStringLiteral("de l'année ") + annee); });
            rangee->addWidget(bouton);
            boutons_des_avoirs.push_back(bouton);
        }
        carte->ajouter_rangee(rangee);
    }
    return carte;
}

// Same shape as the closed years' card, but for credits only, and with its own button list, so
// that clearing one card's buttons leaves the other's alone. The clearing again comes before the
// early return.
widgets::Carte* FicheEleve::_carte_des_avoirs_laisses(const Json& fiche_) {
    boutons_des_avoirs_laisses.clear();
    const Json& avoirs = valeurs::champ(fiche_, "avoirs_laisses");
    if (!avoirs.is_array() || avoirs.empty()) return nullptr;
    auto* carte = new widgets::Carte(QStringLiteral("Écoles quittées"));
    // Given back from the whole perimeter or from the school that holds it, under that school.
    const QString regardee = client ? client->ecole : QString();
    for (const Json& a : avoirs) {
        auto* rangee = new QHBoxLayout;
        rangee->setSpacing(12);
        // The name is only for reading, in the row and in the refund's wording. The test of where
        // the refund is allowed compares the "ecole" field instead.
        const QString ecole = _texte(valeurs::champ(a, "ecole_nom"));
        QString quoi = ecole;
        if (const QString classe = _texte(valeurs::champ(a, "classe_nom")); !classe.isEmpty())
            quoi += QStringLiteral(" \u00B7 ") + classe;
        // The leaving date is added only if it parses: "2024-03-05" reads "quittée le 05/03/2024",
        // while an empty or malformed text leaves that part out.
        if (const QDate le = QDate::fromString(_texte(valeurs::champ(a, "quitte_le")), Qt::ISODate); le.isValid())
            quoi += QStringLiteral(" \u00B7 quittée le ") + le.toString(QStringLiteral("dd/MM/yyyy"));
        auto* libelle = new QLabel(quoi);
        libelle->setTextFormat(Qt::PlainText);
        libelle->setWordWrap(true);
        rangee->addWidget(libelle, 1);
        const Json& credit = valeurs::champ(a, "credit");
        rangee->addWidget(
            new widgets::Pastille(QStringLiteral("Avoir (trop-perçu) ") + _montant(credit), QStringLiteral("accent")));
        const Json versement = valeurs::champ(a, "versement_a_rendre");
        // An empty regardee stands for the whole perimeter, and it is also what a missing client
        // gives; every school then qualifies.
        const bool d_ici = regardee.isEmpty() || regardee == _texte(valeurs::champ(a, "ecole"));
        if (d_ici && !valeurs::vide(credit) && versement.is_object() && _peut({"compta_saisie"})) {
            auto* bouton = new QPushButton(QStringLiteral("Rendre l'avoir"));
            bouton->setToolTip(QStringLiteral("Rembourse ce jour un versement que l'avoir couvre en entier"));
            connect(bouton, &QPushButton::clicked, this,
                    [this, versement, ecole] { _rendre_l_avoir(versement, QStringLiteral("laissé à ") + ecole); });
            rangee->addWidget(bouton);
            boutons_des_avoirs_laisses.push_back(bouton);
        }
        carte->ajouter_rangee(rangee);
    }
    return carte;
}

// Rebuilds the chart's data without the server's schedule, from the enrolments and payments listed
// in the record plus the school year read in the mirror. Without an enrolment or a mirror the
// result is empty, and _graphique_de_l_echeancier then draws nothing.
series::Donnees FicheEleve::_echeancier_du_miroir(const Json& fiche_) const {
    const Json& scolarite = objet_de(fiche_, "scolarite");
    const std::vector<Json> inscriptions = liste_de(scolarite, "inscriptions");
    // Points into the local vector above, which must therefore not be changed before the return.
    // The first validated enrolment wins; failing that, the first of the list is taken.
    const Json* courante = nullptr;
    for (const Json& i : inscriptions)
        if (valeurs::champ(i, "statut") == "validee") {
            courante = &i;
            break;
        }
    if (!courante && !inscriptions.empty()) courante = &inscriptions.front();
    if (!courante || !miroir) return series::Donnees{};
    const std::optional<Json> annee =
        miroir->lire(QStringLiteral("annees-scolaires"), _texte(valeurs::champ(*courante, "annee_scolaire")));
    const QString id = _texte(valeurs::champ(*courante, "id"));
    series::Lignes versements;
    // An empty id must not be compared: it would match every payment whose enrolment is empty too,
    // and count it as his.
    if (!id.isEmpty())
        for (const Json& v : liste_de(scolarite, "versements"))
            if (_texte(valeurs::champ(v, "inscription")) == id) versements.push_back(v);
    // A year absent from the mirror is passed as a null Json, so the chart is still attempted.
    return series::echeancier_depuis_le_miroir(*courante, versements, annee.value_or(Json()),
                                               jour_de_l_ecole::aujourdhui());
}

void FicheEleve::_graphique_de_l_echeancier(widgets::Carte* carte, const series::Donnees& donnees) {
    // Empty data adds no widget at all, so the callers can pass whatever they got without testing
    // it.
    if (donnees.vide()) return;
    graphiques::Toile* vue = graphiques::dessiner(QStringLiteral("groupees"), donnees.libelles, donnees.barres, {},
                                                  QString(), donnees.unite);
    vue->setMinimumHeight(200);
    vue->setMaximumHeight(220);
    carte->ajouter(vue);
}

// ---- Figures and the averages chart ----

std::vector<cartes::Indicateur> FicheEleve::_indicateurs(const Json& fiche_) const {
    // Each branch below adds exactly two cards and the absences follow, so the row holds three
    // cards in the same order whether or not there are results.
    std::vector<cartes::Indicateur> cartes_;
    const Json& resultats = valeurs::champ(fiche_, "resultats");
    const Json& absences = objet_de(fiche_, "absences");
    const QString tiret = QStringLiteral("\u2014");
    if (resultats.is_object() && !resultats.empty()) {
        const double bareme = bareme_de(resultats);
        const Json& moyenne = valeurs::champ(resultats, "moyenne");
        const QString periode = _texte(valeurs::champ(resultats, "periode_nom"));
        QString precision = QStringLiteral("sur ") + tableau::nombre_lisible(bareme);
        if (!periode.isEmpty()) precision += QStringLiteral(" \u2014 ") + periode;
        // m is empty both for a missing average and for one that does not read as a number, which
        // is why null is tested again below: null gives a dash, a number two decimals, and
        // anything else is shown through nombre_lisible.
        const std::optional<double> m = moyenne.is_null() ? std::nullopt : valeurs::reel(moyenne);
        // Two decimals, as the report card and the council write it (« 8,00 »).
        cartes_.emplace_back(QStringLiteral("Moyenne"),
                             moyenne.is_null() ? tiret
                             : m               ? moyenne_generale::ecrite(*m)
                                               : tableau::nombre_lisible(moyenne),
                             QString(), precision);
        const Json& rang = valeurs::champ(resultats, "rang");
        const Json& effectif = valeurs::champ(resultats, "effectif");
        // Rank and class size fall back to a dash separately: "3" over "sur 28 élèves", or "3"
        // over "sur — élèves" when the size is missing.
        cartes_.emplace_back(QStringLiteral("Rang"), valeurs::vide(rang) ? tiret : _texte(rang), QString(),
                             QStringLiteral("sur ") + (valeurs::vide(effectif) ? tiret : _texte(effectif)) +
                                 QStringLiteral(" élèves"));
    } else {
        // The caption says why there is no average. A record read from the mirror, or one whose
        // schedule is null, needs the server; otherwise the server did answer and no term is under
        // way.
        cartes_.emplace_back(QStringLiteral("Moyenne"), tiret, QString(),
                             du_miroir || valeurs::champ(fiche_, "echeancier").is_null()
                                 ? QStringLiteral("Demande le serveur")
                                 : QStringLiteral("Aucune période en cours"));
        cartes_.emplace_back(QStringLiteral("Rang"), tiret);
    }
    // Only null gives a dash. Zero hours is a real figure and is displayed as such.
    const Json& heures = valeurs::champ(absences, "heures");
    cartes_.emplace_back(QStringLiteral("Absences"), heures.is_null() ? tiret : tableau::nombre_lisible(heures),
                         QString(), QStringLiteral("heures non justifiées"));
    return cartes_;
}

// Works from the mirror alone: his marks are read, filtered by his stay, then averaged term by
// term. The card is appended to page_notes without emptying it, so the page must be fresh at each
// call. It returns without a trace when there is no mirror, no mark or no point to draw.
void FicheEleve::_dessiner_les_moyennes() {
    if (!miroir) return;
    std::vector<Json> notes = miroir->lister(QStringLiteral("notes"), QString(),
                                             Json{{"eleve", miroir::meme_texte(json::utf8(identifiant))}});
    if (notes.empty()) return;
    // The pupil object of the full record is preferred; while it is empty, the row the record was
    // opened on stands in for it, here and again for the stay test below.
    const Json& propre = objet_de(fiche, "eleve");
    const QString ecole = _texte(valeurs::champ(propre.empty() ? ligne : propre, "ecole"));
    const std::vector<Json> evaluations = miroir->lister(QStringLiteral("evaluations"), ecole);
    // A mark weighs only where his stay covers its day, as on the server: not one given on a day
    // he was away (a departure dated back before it), nor one typed in a class his stay had left
    // by then (a move recorded later and dated before the paper), by his enrolments the copy holds.
    {
        const std::vector<Json> siennes = miroir->lister(QStringLiteral("inscriptions"), QString(),
                                                         Json{{"eleve", miroir::meme_texte(json::utf8(identifiant))}});
        QHash<QString, std::pair<QString, QDate>> papier;  // evaluation -> (its class, its day)
        // Only the first ten characters of the date are parsed, so "2024-03-05T08:00" still gives
        // 5 March. The index spares a search through all the papers for each mark.
        for (const Json& e : evaluations)
            papier.insert(_texte(valeurs::champ(e, "id")),
                          {_texte(valeurs::champ(e, "classe")),
                           QDate::fromString(_texte(valeurs::champ(e, "date")).left(10), Qt::ISODate)});
        const Json& sa_ligne = propre.empty() ? ligne : propre;
        // A mark is removed only when its paper is known and note_tenue refuses it for that class
        // and day. A mark whose paper is not in the index stays, since there is nothing to judge
        // it by.
        std::erase_if(notes, [&](const Json& n) {
            const auto it = papier.constFind(_texte(valeurs::champ(n, "evaluation")));
            return it != papier.constEnd() && !sejour::note_tenue(siennes, sa_ligne, it->first, it->second);
        });
    }
    // The class's formula and the levels' coefficients from the mirror: the record's own rule.
    const moyenne_generale::Lecteur lire = [this](const QString& ressource, const QString& id) {
        return miroir->lire(ressource, id);
    };
    // A stopped term reads on his card.
    const std::vector<Json> cartes = miroir->lister(QStringLiteral("bulletins"), QString(),
                                                    Json{{"eleve", miroir::meme_texte(json::utf8(identifiant))}});
    // The cards of the classes he was marked in: a term stopped there without a card of his has
    // no point.
    QSet<QString> evaluees, classes;
    // Runs after the filter, so a class known only through removed marks brings no card. The sets
    // keep each paper and each class once, and each class's cards are read a single time.
    for (const Json& n : notes) evaluees.insert(_texte(valeurs::champ(n, "evaluation")));
    for (const Json& e : evaluations)
        if (evaluees.contains(_texte(valeurs::champ(e, "id")))) classes.insert(_texte(valeurs::champ(e, "classe")));
    std::vector<Json> des_classes;
    for (const QString& c : classes)
        for (Json& b : miroir->lister(QStringLiteral("bulletins"), QString(),
                                      Json{{"classe", miroir::meme_texte(json::utf8(c))}}))
            des_classes.push_back(std::move(b));
    const series::Donnees donnees =
        series::moyennes_par_periode(notes, evaluations, miroir->lister(QStringLiteral("periodes"), ecole), lire,
                                     miroir->lister(QStringLiteral("matieres-niveau")), cartes, des_classes);
    if (donnees.vide()) return;
    auto* carte = new widgets::Carte(QStringLiteral("Moyenne générale, période après période"));
    // Three periods or more are drawn as a curve; one or two would make a poor line and are drawn
    // as bars.
    graphiques::Toile* vue =
        donnees.libelles.size() > 2
            ? graphiques::courbe(donnees.libelles, donnees.courbes, QString(), nullptr, donnees.unite)
            : graphiques::dessiner(QStringLiteral("barres"), donnees.libelles, donnees.courbes, {}, QString(),
                                   donnees.unite);
    // The card already carries the title, so the chart's own is blanked.
    vue->chart()->setTitle(QString());
    vue->setMinimumHeight(220);
    vue->setMaximumHeight(240);
    carte->ajouter(vue);
    page_notes->layout()->addWidget(carte);
}

}  // namespace fiche
