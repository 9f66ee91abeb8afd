// CTest label: le_maitre_et_sa_classe
// The grade grid read as its tests read it: the pupil of a line, the line of a pupil, a mark as a
// number, and the server's line of each pupil of an evaluation as the teacher reads it; and a
// pupil's status in a day's roll call on the server; the grades screen opened on a grid with a
// present pupil, and its new-evaluation page opened by Ctrl+N.
#pragma once

#include "api/client.h"
#include "api/enseignant_notes.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/banc_des_parcours.h"
#include "soutien/clavier_souris.h"
#include "ui/cadre/espace.h"
#include "ui/enseignant/notes.h"

#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace grille_lue {

inline QString eleve_de(const QTableWidget* grille, int rang) {
    const QTableWidgetItem* i = grille->item(rang, 0);
    return i ? i->data(notes::ROLE_ELEVE).toString() : QString();
}

inline int rang_de(const QTableWidget* grille, const QString& eleve) {
    for (int r = 0; r < grille->rowCount(); ++r)
        if (eleve_de(grille, r) == eleve) return r;
    return -1;
}

// The server's line of each pupil of the evaluation, read with `jeton`.
inline std::map<QString, api::enseignant::LigneSaisie>
lignes_du_serveur(parcours::PosteEnseignant& p, const QString& evaluation, const QString& jeton) {
    std::map<QString, api::enseignant::LigneSaisie> r;
    const auto reponse =
        p.instance.appeler(QStringLiteral("GET"), api::enseignant::chemin_du_tableau(evaluation), nullptr, jeton);
    EXPECT_EQ(reponse.statut, 200) << reponse.corps.toStdString();
    if (reponse.statut != 200) return r;
    for (const api::enseignant::LigneSaisie& l : api::enseignant::TableauSaisie::depuis(reponse.json).lignes)
        r[l.eleve] = l;
    return r;
}

// A mark as a number (« 12,50 », « 12.5 »), -1 when none.
inline double valeur_de(QString t) {
    bool lu = false;
    const double v = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&lu);
    return lu ? v : -1;
}

// Opens, by clicks on the evaluations' list, the first grid of two pupils or more on a scale of
// 18 or more that takes a save, and gives two of its pupils not marked absent (fewer when no grid
// of the list has them).
inline QStringList deux_eleves_d_une_grille_ouverte(notes::PanneauSaisie& saisie) {
    if (!parcours::attendre([&] { return saisie.liste->rowCount() > 0; })) return {};
    bool ouverte = false;
    for (int r = 0; r < saisie.liste->rowCount() && !ouverte; ++r) {
        soutien::cliquer_cellule(saisie.liste, r, 0);
        ouverte = parcours::attendre(
                      [&] { return saisie.grille->rowCount() >= 2 && saisie.bouton_enregistrer->isEnabled(); }, 3000) &&
                  saisie.tableau && saisie.tableau->evaluation.bareme >= 18;
    }
    QStringList eleves;
    if (!ouverte) return eleves;
    for (int r = 0; r < saisie.grille->rowCount() && eleves.size() < 2; ++r)
        if (saisie.grille->item(r, notes::COL_ABSENT)->checkState() != Qt::Checked)
            eleves << eleve_de(saisie.grille, r);
    return eleves;
}

// The day's status of a pupil in the class's roll call on the server ("" when he is not listed).
inline QString statut_de_l_appel(parcours::PosteEnseignant& p, const QString& classe, const QString& jour,
                                 const QString& eleve) {
    const auto r = p.instance.appeler(QStringLiteral("GET"),
                                      QStringLiteral("/classes/") + classe + QStringLiteral("/appel/?date=") + jour,
                                      nullptr, p.instance.jeton());
    EXPECT_EQ(r.statut, 200) << r.corps.toStdString();
    for (const Json& l : r.json.value("lignes", Json::array()))
        if (valeurs::texte_ou_vide(l, "eleve") == eleve) return valeurs::texte_ou_vide(l, "statut");
    return {};
}

// The status bar says the server is not heard.
inline bool hors_ligne(const espace::Espace& e) { return e.barre->texte().contains(QStringLiteral("Hors ligne")); }

// The grades screen on an evaluation whose grid takes marks on a scale of 15 or more, with a
// present pupil; his row.
inline std::optional<int> ouvrir_une_grille(espace::Espace& e, notes::EcranNotes*& ecran) {
    if (!parcours::ouvrir_le_code(e, QStringLiteral("notes"))) return std::nullopt;
    ecran = qobject_cast<notes::EcranNotes*>(e.pages->currentWidget());
    if (!ecran || !parcours::attendre([&] { return ecran->saisie->liste->rowCount() > 0; })) return std::nullopt;
    notes::PanneauSaisie& saisie = *ecran->saisie;
    for (int r = 0; r < saisie.liste->rowCount(); ++r) {
        soutien::cliquer_cellule(saisie.liste, r, 0);
        const QString id = saisie.evaluations.at(r).identifiant;
        if (!parcours::attendre([&] { return saisie.ouverte == id && saisie.grille->rowCount() > 0; }, 5000)) continue;
        if (!saisie.bouton_enregistrer->isEnabled() || !saisie.tableau || saisie.tableau->evaluation.bareme < 15)
            continue;
        for (int i = 0; i < saisie.grille->rowCount(); ++i) {
            const QTableWidgetItem* absent = saisie.grille->item(i, notes::COL_ABSENT);
            if (absent && absent->checkState() != Qt::Checked) return i;
        }
    }
    return std::nullopt;
}

inline std::optional<int> ouvrir_une_grille(parcours::PosteEnseignant& p, notes::EcranNotes*& ecran) {
    return ouvrir_une_grille(*p.espace, ecran);
}

// The mark typed in the row's cell, then Return, as a person does.
inline void taper_la_note(notes::PanneauSaisie& saisie, int rang, const QString& note) {
    soutien::cliquer_cellule(saisie.grille, rang, notes::COL_NOTE);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : note) QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
}

// The grades screen opened and served, then « Nouvelle évaluation » by Ctrl+N: its page still open.
// Call it under ASSERT_NO_FATAL_FAILURE.
inline void ouvrir_une_nouvelle_evaluation(parcours::PosteEnseignant& poste, notes::NouvelleEvaluation*& page) {
    ASSERT_TRUE(parcours::ouvrir_le_code(*poste.espace, QStringLiteral("notes")));
    auto* ecran = qobject_cast<notes::EcranNotes*>(poste.espace->pages->currentWidget());
    ASSERT_NE(ecran, nullptr);
    ASSERT_TRUE(parcours::attendre([&] { return ecran->servi.has_value(); }));
    QTest::keyClick(poste.espace.get(), Qt::Key_N, Qt::ControlModifier);
    QApplication::processEvents();
    page = nullptr;
    for (auto* p : poste.espace->findChildren<notes::NouvelleEvaluation*>())
        if (!p->est_finie()) page = p;
    ASSERT_NE(page, nullptr);
}

}  // namespace grille_lue
