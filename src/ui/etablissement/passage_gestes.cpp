// The second half of the year-transition screen: the narrow layout, the decisions chart, the
// right-click corrections of several rows, the ticks and the carry-over itself.
#include "ui/etablissement/passage.h"

#include "api/client.h"
#include "api/etablissement.h"
#include "regles/series/series.h"
#include "socle/compte_fr.h"
#include "socle/erreurs.h"
#include "socle/valeurs.h"
#include "ui/kit/graphiques.h"
#include "ui/kit/modale.h"
#include "ui/kit/tableau.h"
#include "ui/kit/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <array>

namespace ui::passage {

namespace {

QString texte(const Json& o, std::string_view cle) { return valeurs::texte_ou_vide(o, cle); }
// French takes the plural from two upwards: 0 and 1 give nothing ("0 élève", "1 élève"), 2 gives
// "s".
QString pluriel(long long n) { return n > 1 ? QStringLiteral("s") : QString(); }

// Hands back a reference into `charge`, or to one shared empty array when the field is not an
// array, so a caller can loop or take size() without a test. The empty array is static because a
// reference to a local one would dangle. A reference obtained here must not be kept across
// anything that replaces `charge`.
const Json& liste(const Json& charge, std::string_view cle) {
    static const Json VIDE = Json::array();
    const Json& l = valeurs::champ(charge, cle);
    return l.is_array() ? l : VIDE;
}

// Finds the entry of "annees" whose id equals "cible" and returns a copy, or an empty object when
// there is none. The null test comes first because two null values compare equal: an entry with a
// null id would otherwise pass for the target.
Json annee_cible(const Json& charge) {
    const Json& cible = valeurs::champ(charge, "cible");
    for (const Json& a : liste(charge, "annees"))
        if (!cible.is_null() && valeurs::champ(a, "id") == cible) return a;
    return Json::object();
}

}  // namespace

// ---- Narrow layout --------------------------------------------------------------------------

void EcranPassage::_selon_la_largeur() {
    // Without a row or a laid-out viewport there is nothing to measure, and the columns stay as
    // they are.
    if (tableau->rowCount() == 0 || tableau->viewport()->width() <= 0) return;
    // The width column 1 must reach for an attempt to count, capped so that one very long entry
    // cannot force the other columns out.
    const int besoin = std::min(tableau::LARGEUR_MAX, tableau::largeur_du_contenu(tableau, 1).first);
    // The attempts go from the fullest layout to the barest: everything shown, column 2 hidden,
    // then columns 2 and 7 hidden. Each attempt sets both columns, so widening the window brings
    // back what a narrower one had hidden. When even the third does not fit, its layout stays.
    const std::array<std::pair<bool, bool>, 3> essais = {{{false, false}, {true, false}, {true, true}}};
    for (const auto& [sans_matricule, sans_etat] : essais) {
        tableau->setColumnHidden(2, sans_matricule);
        tableau->setColumnHidden(7, sans_etat);
        // The widths are computed again after each hiding, since a hidden column leaves its room
        // to the others.
        const QList<int> largeurs = tableau::ajuster(tableau, 1);
        // The name whole, and the table within its width: a table that scrolls sideways keeps
        // every column whole, so the columns that matter least go before it has to.
        int total = 0;
        for (int l : largeurs) total += l;
        // Both conditions must hold. In a viewport of 900, widths adding up to 950 fail even if
        // column 1 has all it needs, and the next attempt runs. The size test protects the index
        // 1.
        if (largeurs.size() > 1 && largeurs[1] >= besoin && total <= tableau->viewport()->width()) return;
    }
}

bool EcranPassage::eventFilter(QObject* objet, QEvent* evenement) {
    // A resize only starts the timer; starting a running QTimer begins its delay again, so a
    // window being dragged does not run the fitting at every step. The event is not consumed here:
    // it goes on to the base class, whose answer is returned.
    if (objet == tableau && evenement->type() == QEvent::Resize) _minuteur_largeur->start();
    // The screen base watches the body and the table too (what comes first on a short screen).
    return ecran::EcranMetier::eventFilter(objet, evenement);
}

// Measures the width at which the longest entry of the box can be read whole.
int EcranPassage::_largeur_de_liste(QComboBox* boite) {
    // Polishing applies the style first; measured earlier, the font could differ from the one
    // finally drawn.
    boite->ensurePolished();
    const QFontMetrics mesure(boite->font());
    int plus_large = 0;
    for (int i = 0; i < boite->count(); ++i)
        plus_large = std::max(plus_large, mesure.horizontalAdvance(boite->itemText(i)));
    // The box's own hint is the floor, so a box with no entry or short ones keeps its normal
    // width; MARGE_LISTE is added in either case.
    return std::max(boite->sizeHint().width(), plus_large + RETRAIT_LISTE) + MARGE_LISTE;
}

// Wraps a widget in a margin-free holder that centres it. The layout makes the widget a child of
// the holder, and the holder itself has no parent yet: the caller has to place it. `_case`
// searches inside a cell's widget, so a checkbox wrapped this way is still found.
QWidget* EcranPassage::_centre(QWidget* widget) {
    auto* support = new QWidget;
    auto* rangee = new QHBoxLayout(support);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setAlignment(Qt::AlignCenter);
    rangee->addWidget(widget);
    return support;
}

// ---- Decisions chart ------------------------------------------------------------------------

void EcranPassage::_dessiner_les_decisions(const std::vector<Json>& lignes) {
    // The old chart goes before the test on the data, so that a list without decisions leaves the
    // area empty rather than showing the previous figures.
    vider(graphique);
    const series::Donnees donnees = series::decisions_de_passage(lignes);
    if (donnees.vide()) return;
    auto* carte = new widgets::Carte(QStringLiteral("Décisions de passage"));
    graphiques::Toile* disque =
        graphiques::disque(donnees.couples(), {}, nullptr, QStringLiteral(" élèves"), donnees.tons);
    disque->setMinimumHeight(200);
    disque->setMaximumHeight(220);
    carte->ajouter(disque);
    carte->setMaximumWidth(520);
    graphique->addWidget(carte, 2);
    graphique->addStretch(1);
}

// ---- Menu and corrections -------------------------------------------------------------------

QCheckBox* EcranPassage::_case(int rang) const {
    // Null when the row has no widget in the COCHE column or no checkbox inside it, so every
    // caller tests the result.
    QWidget* support = tableau->cellWidget(rang, COCHE);
    return support ? support->findChild<QCheckBox*>() : nullptr;
}

// A row can be corrected when its checkbox exists and is enabled; the checkbox's state stands for
// the whole row.
bool EcranPassage::_modifiable(int rang) const {
    const QCheckBox* boite = _case(rang);
    return boite && boite->isEnabled();
}

// Builds a new menu at each call and returns it without showing it; it deletes itself once closed.
// The actions hold copies of the row numbers and codes, because they run after this method has
// returned.
widgets::MenuContextuel* EcranPassage::menu_contextuel(const QPoint& position) {
    const auto [rang, colonne] = widgets::choisir_sous_la_souris(tableau, position);
    auto* menu = new widgets::MenuContextuel(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QList<int> rangs;
    // Only the rows that can be corrected are kept, and the suffix counts those: three selected
    // rows of which one is locked give " (2)", and a single one gives no suffix.
    for (int r : widgets::lignes_choisies(tableau))
        if (_modifiable(r)) rangs << r;
    const QString suffixe =
        rangs.size() > 1 ? QStringLiteral(" (") + QString::number(rangs.size()) + QLatin1Char(')') : QString();
    if (rang >= 0 && !rangs.isEmpty()) {
        for (const auto& [code, libelle] : DECISIONS) {
            // A plain copy, because a structured binding such as `code` cannot be captured by a
            // lambda in C++17.
            const QString c = code;
            menu->geste(libelle + suffixe, [this, rangs, c] { poser_la_decision(rangs, c); });
        }
        const Json& accueil = liste(charge, "classes_cible");
        if (!accueil.empty()) {
            widgets::MenuContextuel* sous = menu->sous_menu(QStringLiteral("Changer la classe d'accueil") + suffixe);
            // The empty identifier stands for "no class"; `choisies` later turns an empty class
            // into null.
            sous->geste(QStringLiteral("— aucune —"), [this, rangs] { poser_la_classe(rangs, QString()); });
            for (const Json& c : accueil) {
                const QString id = texte(c, "id");
                sous->geste(texte(c, "nom"), [this, rangs, id] { poser_la_classe(rangs, id); });
            }
        }
        menu->separer();
        menu->geste(QStringLiteral("Cocher") + suffixe, [this, rangs] { _cocher_les(rangs, true); });
        menu->geste(QStringLiteral("Décocher") + suffixe, [this, rangs] { _cocher_les(rangs, false); });
    }
    // Copying changes nothing, so it is offered on any row under the mouse, locked ones included.
    if (rang >= 0) widgets::ajouter_la_copie(menu, tableau, rang, colonne);
    menu->separer();
    // Read once while the menu is built: the label and the action rest on the same value and
    // cannot disagree.
    const bool tout = _tout_est_coche();
    menu->geste(tout ? TOUT_DECOCHER : TOUT_COCHER, [this, tout] { _cocher(!tout); });
    menu->geste(
        QStringLiteral("Actualiser"), [this] { recharger(); }, QStringLiteral("actualiser"));
    return menu;
}

// Sets the rows' boxes through the widgets themselves, which `choisies` reads later. findData
// gives -1 for a code the box does not hold, and max turns it into 0, the first entry. Rows
// without a box are skipped.
void EcranPassage::poser_la_decision(const QList<int>& rangs, const QString& code) {
    for (int r : rangs)
        if (auto* boite = qobject_cast<QComboBox*>(tableau->cellWidget(r, DECISION)))
            boite->setCurrentIndex(std::max(0, boite->findData(code)));
}

void EcranPassage::poser_la_classe(const QList<int>& rangs, const QString& classe) {
    for (int r : rangs)
        if (auto* boite = qobject_cast<QComboBox*>(tableau->cellWidget(r, ACCUEIL)))
            boite->setCurrentIndex(std::max(0, boite->findData(classe)));
}

// Disabled boxes are passed over, which is why `_cocher` can hand in every row of the table.
void EcranPassage::_cocher_les(const QList<int>& rangs, bool valeur) {
    for (int r : rangs)
        if (QCheckBox* boite = _case(r); boite && boite->isEnabled()) boite->setChecked(valeur);
}

void EcranPassage::_cocher(bool valeur) {
    QList<int> tous;
    for (int r = 0; r < tableau->rowCount(); ++r) tous << r;
    _cocher_les(tous, valeur);
}

// True when at least one box is enabled and all the enabled ones are ticked. Ticked, disabled,
// ticked gives true; a table with only disabled boxes gives false, so the menu then offers to
// tick.
bool EcranPassage::_tout_est_coche() const {
    bool une = false;
    for (int r = 0; r < tableau->rowCount(); ++r)
        if (const QCheckBox* boite = _case(r); boite && boite->isEnabled()) {
            if (!boite->isChecked()) return false;
            une = true;
        }
    return une;
}

// The button is live only while an enabled box remains unticked; the loop stops at the first one
// found.
void EcranPassage::_dire_le_bouton_tout() {
    bool a_cocher = false;
    for (int r = 0; r < tableau->rowCount() && !a_cocher; ++r)
        if (const QCheckBox* boite = _case(r)) a_cocher = boite->isEnabled() && !boite->isChecked();
    bouton_tout->setEnabled(a_cocher);
}

// ---- Carrying over --------------------------------------------------------------------------

std::vector<Json> EcranPassage::choisies() const {
    std::vector<Json> lignes;
    // Row r of the table is read as entry r of "lignes". The table must therefore keep the order
    // of `charge`; sorting its rows alone would attach a decision to another pupil's enrolment.
    const Json& toutes = liste(charge, "lignes");
    const int n = std::min(static_cast<int>(toutes.size()), MAX_LIGNES);
    for (int r = 0; r < n; ++r) {
        const QCheckBox* boite = _case(r);
        if (!boite || !boite->isChecked()) continue;
        const auto* decision = qobject_cast<QComboBox*>(tableau->cellWidget(r, DECISION));
        const auto* recoit = qobject_cast<QComboBox*>(tableau->cellWidget(r, ACCUEIL));
        // A box with no current entry yields invalid data, which becomes an empty string.
        const QString resultat = decision ? decision->currentData().toString() : QString();
        const QString classe = recoit ? recoit->currentData().toString() : QString();
        const Json& inscription = valeurs::champ(toutes[static_cast<std::size_t>(r)], "inscription");
        // An empty class is sent as null, while an empty decision stays an empty string.
        lignes.push_back(Json{{"inscription", inscription},
                              {"resultat", resultat.toStdString()},
                              {"classe", classe.isEmpty() ? Json() : Json(classe.toStdString())}});
    }
    return lignes;
}

// Spreads a refusal's messages over the labels of their fields and tells whether any was shown.
// Fields without a message are cleared and hidden, so passing an empty object wipes them all.
bool EcranPassage::_dire_les_champs(const Json& corps) {
    const Json& champs = valeurs::champ(corps, "champs");
    bool dit = false;
    for (const auto& [cle, etiquette] : refus_des_champs) {
        QStringList phrases;
        const Json& siennes = valeurs::champ(champs, cle.toStdString());
        // A field's messages may come as a list or as a single string; a list of "A." and "B."
        // reads "A. B.".
        if (siennes.is_array())
            for (const Json& p : siennes) phrases << valeurs::texte_ou_vide(p);
        else if (siennes.is_string())
            phrases << valeurs::texte_ou_vide(siennes);
        etiquette->setText(phrases.join(QLatin1Char(' ')));
        etiquette->setHidden(phrases.isEmpty());
        dit = dit || !phrases.isEmpty();
    }
    return dit;
}

void EcranPassage::reconduire() {
    // Gathered before the confirmation, so the number announced in the question is the number of
    // rows sent.
    const std::vector<Json> lignes = choisies();
    if (lignes.empty()) {
        dire(QStringLiteral("Cochez au moins un élève."), QStringLiteral("alerte"));
        return;
    }
    // A pupil ticked into a class without a decision (he has no average) waits for one.
    const Json& toutes = liste(charge, "lignes");
    // Stops at the first ticked row that has a class but no decision (index -1), and names the
    // pupil. A ticked row with neither goes through.
    for (int r = 0; r < std::min(static_cast<int>(toutes.size()), MAX_LIGNES); ++r) {
        const QCheckBox* boite = _case(r);
        const auto* decision = qobject_cast<QComboBox*>(tableau->cellWidget(r, DECISION));
        const auto* recoit = qobject_cast<QComboBox*>(tableau->cellWidget(r, ACCUEIL));
        if (boite && boite->isChecked() && decision && decision->currentIndex() < 0 && recoit &&
            !recoit->currentData().toString().isEmpty()) {
            dire(QStringLiteral("Choisissez la décision de ") +
                     texte(toutes[static_cast<std::size_t>(r)], "eleve_nom") +
                     QStringLiteral(" : il n'a pas de moyenne."),
                 QStringLiteral("alerte"));
            return;
        }
    }
    // A copy, not a reference: its label is needed again after `recharger`, when `charge` may have
    // changed.
    const Json cible = annee_cible(charge);
    const long long n = static_cast<long long>(lignes.size());
    const QString libelle =
        cible.contains("libelle") ? valeurs::texte_ou_vide(cible, "libelle") : QStringLiteral("l’année d’accueil");
    const QString question = QStringLiteral("Inscrire ") + compte_fr::entier(n) + QStringLiteral(" élève") +
                             pluriel(n) + QStringLiteral(" en ") + libelle +
                             QStringLiteral(" ? Les décisions s'écrivent sur leur dossier.");
    if (!modale::confirmer(this, QStringLiteral("Reconduire les élèves"), question)) return;
    if (!client) return;
    Json reponse;
    try {
        reponse = api::etablissement::reconduire(*client, texte(charge, "source"), texte(charge, "cible"), lignes);
    } catch (const HorsLigne&) {
        // The request may have reached the server before the answer was lost: nothing is said
        // enrolled or not, the person reads the server's state again first.
        Q_EMIT reseau(false, QString());
        dire(SANS_REPONSE, QStringLiteral("erreur"));
        return;
    } catch (const ErreurApi& e) {
        _dire_les_champs(e.corps);
        dire(ecran::PREFIXE_REFUS + e.message(), QStringLiteral("erreur"));
        return;
    }
    // A success clears the field messages left by an earlier refusal.
    _dire_les_champs(Json::object());
    const Json& r = valeurs::objet_ou_vide(reponse);
    const long long crees = valeurs::entier_ou(valeurs::champ(r, "crees"), 0);
    const long long ignores = valeurs::entier_ou(valeurs::champ(r, "ignores"), 0);
    // The counts are already read and the answer is a local value, so the sentence below does not
    // depend on what the reload changes.
    recharger();
    // The label from the answer comes first, the one from the copied target second.
    QString annee = texte(r, "cible_libelle");
    if (annee.isEmpty()) annee = texte(cible, "libelle");
    // With 2 enrolled and 1 ignored, the sentence reads "2 élèves inscrits en …", then "· 1
    // ignoré" and its reason; with none ignored, that second part is left out.
    QString phrase = compte_fr::entier(crees) + QStringLiteral(" élève") + pluriel(crees) + QStringLiteral(" inscrit") +
                     pluriel(crees) + QStringLiteral(" en ") + annee;
    if (ignores != 0)
        phrase += QStringLiteral(" · ") + compte_fr::entier(ignores) + QStringLiteral(" ignoré") + pluriel(ignores) +
                  QStringLiteral(" (déjà inscrits ou sans classe d'accueil)");
    dire(phrase + QLatin1Char('.'), QStringLiteral("ok"));
}

}  // namespace ui::passage
