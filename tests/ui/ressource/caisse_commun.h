// CTest label: bureau_usage
// What the cash-desk journeys share: the demo school's head in a whole workspace shown in its own
// window (tests/soutien/banc_des_parcours.h), and the few readers and gestures of the payments screens: the
// form shown, a row of a visible table clicked, a chooser answered by typing, a confirmation
// answered by a click on its button, the figure of a home card.
#pragma once

#include "soutien/banc_des_parcours.h"
#include "soutien/gestes_page.h"

#include "socle/valeurs.h"
#include "ui/kit/modale.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"
#include "ui/ressource/formulaire.h"

#include <QComboBox>
#include <QDialog>
#include <QTableWidget>

#include <optional>

namespace caisse {

using namespace parcours;
using formulaire::FormulaireRessource;

inline FormulaireRessource* formulaire_montre(QWidget& fenetre) {
    for (FormulaireRessource* f : fenetre.findChildren<FormulaireRessource*>())
        if (f->isVisible() && !f->est_finie()) return f;
    return nullptr;
}

// Clicks the row `rang` of a table on its first visible cell, as the mouse does.
inline void cliquer_la_ligne(QTableView* t, int rang) {
    int colonne = 0;
    while (colonne < t->model()->columnCount() && t->isColumnHidden(colonne)) ++colonne;
    t->scrollTo(t->model()->index(rang, colonne));
    cliquer(t->viewport(), t->visualRect(t->model()->index(rang, colonne)).center());
    QApplication::processEvents();
}

// Picks in a searchable chooser the entry whose data is `donnee`: a click opens it, its label is
// typed in its search, Return takes it. False when a step failed.
inline bool choisir_la_donnee(selecteur::Selecteur* choix, const QString& donnee) {
    return choix && choisir(choix, choix->findData(donnee));
}

// The field `cle` of a payment form reached by Tab and typed over with `texte`. False when the
// form has no such field or Tab does not reach it.
inline bool taper_dans_le_champ(FormulaireRessource* f, const char* cle, const QString& texte) {
    QWidget* champ = f->widget(QString::fromLatin1(cle));
    if (!champ || !tabuler_jusqu_a(champ)) return false;
    QTest::keyClick(clavier(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(clavier(), texte);
    return true;
}

// The mode « Espèces » of a payment form, reached by Tab and typed by its first letters.
inline bool taper_especes(FormulaireRessource* f) {
    auto* mode = qobject_cast<QComboBox*>(f->widget(QStringLiteral("mode_paiement")));
    if (!mode || !tabuler_jusqu_a(mode)) return false;
    QTest::keyClicks(clavier(), QStringLiteral("Esp"));
    return mode->currentText().startsWith(QStringLiteral("Esp"));
}

// A confirmation answered as a person does: the dialog shown, its button of that text clicked.
using soutien::repondre_par;

// The figure of the home card labelled `libelle` (a card writes its label in capitals) as a whole
// number (its digits), none when no visible card has that label.
inline std::optional<long long> chiffre_de_la_carte(QWidget& fenetre, const QString& libelle) {
    for (widgets::CarteChiffre* c : fenetre.findChildren<widgets::CarteChiffre*>()) {
        if (!c->isVisible() || c->etiquette->text().compare(libelle, Qt::CaseInsensitive) != 0) continue;
        QString chiffres;
        for (const QChar ch : c->valeur->text())
            if (ch.isDigit()) chiffres += ch;
        bool ok = false;
        const long long n = chiffres.toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

// The home opened from the panel, its figure « Encaissé ce mois » once shown. With `attendu`, the
// home is read again by F5, as a person does, until it shows that figure (or for 20 s).
inline std::optional<long long> encaisse_ce_mois(espace::Espace& e, std::optional<long long> attendu = std::nullopt) {
    if (!ouvrir_du_volet(e, QStringLiteral("Accueil"))) return std::nullopt;
    if (attendu) essai_commandes::taper(clavier() ? clavier() : &e, Qt::Key_F5);
    std::optional<long long> chiffre;
    attendre([&] {
        chiffre = chiffre_de_la_carte(e, QStringLiteral("Encaissé ce mois"));
        return chiffre.has_value() && (!attendu || *chiffre == *attendu);
    });
    return chiffre;
}

// One row of the server, read afresh.
inline Json ligne_du_serveur(const QString& ressource, const QString& id) {
    soutien::InstanceDemo& i = essai_commandes::instance();
    const QString chemin = QStringLiteral("/ressources/") + ressource + QLatin1Char('/') + id + QLatin1Char('/');
    return i.appeler(QStringLiteral("GET"), chemin, nullptr, i.jeton()).json;
}

}  // namespace caisse
