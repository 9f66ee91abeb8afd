// CTest label: page_import
// The import page over a mirror of plain rows: four years (two closed, the open one, the next),
// four classes of the open year, the real pupil and student kinds and a plain engine of its own
// for the kinds whose engines are elsewhere; the page shown, driven by keys and clicks, and the
// busy veil's sentences recorded as they are painted.
#pragma once

#include "regles/importation/importation_eleves.h"
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_ecriture.h"
#include "regles/tableur/tableur_vocabulaire.h"
#include "socle/horloge.h"
#include "socle/litteral.h"
#include "socle/valeurs.h"
#include "soutien/selecteur_clavier.h"
#include "ui/import/page_import.h"
#include "ui/kit/occupation.h"
#include "ui/kit/selecteur.h"
#include "ui/kit/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace essai_import {

using litteral::u;

// An engine that judges nothing: every line is to be created.
class MoteurNu : public importation::Moteur {
public:
    using Moteur::Moteur;
    void juger(importation::LigneLue&) override {}
    QList<importation::Ecriture> ecritures(importation::LigneLue&, const QString&) override { return {}; }
};

// A kind of the engine base read by the plain engine; `soi` gives the descriptor it is stored in.
inline importation::Descripteur nu(const tableur::TypeImport& type_import, const importation::Descripteur& (*soi)()) {
    importation::Descripteur d;
    d.type_import = &type_import;
    d.fabrique = [soi](importation::Connu& connu, const QString& annee, const importation::Droits& droits,
                       const Json& options) -> std::unique_ptr<importation::Moteur> {
        return std::make_unique<MoteurNu>(soi(), connu, annee, droits, options);
    };
    return d;
}
inline const importation::Descripteur& HISTORIQUE() {
    static const importation::Descripteur D = nu(tableur::HISTORIQUE(), &HISTORIQUE);
    return D;
}
inline const importation::Descripteur& ENSEIGNANTS() {
    static const importation::Descripteur D = nu(tableur::ENSEIGNANTS(), &ENSEIGNANTS);
    return D;
}
inline const importation::Descripteur& PARENTS() {
    static const importation::Descripteur D = nu(tableur::PARENTS(), &PARENTS);
    return D;
}

struct Ecole {
    std::map<QString, std::vector<Json>> lignes;
    std::shared_ptr<importation::Connu> connu = std::make_shared<importation::Connu>(
        [this](const QString& ressource, const QString&) { return lignes[ressource]; }, u("e1"));

    Ecole() {
        auto annee = [](const char* id, const char* libelle, const char* debut, const char* fin, bool active) {
            return Json{{"id", id},        {"libelle", libelle},   {"date_debut", debut},
                        {"date_fin", fin}, {"est_active", active}, {"ecole", "e1"}};
        };
        // Not in start order: the page sorts them.
        lignes[u("annees-scolaires")] = {annee("a25", "2025-2026", "2025-09-01", "2026-07-31", false),
                                         annee("a22", "2022-2023", "2022-09-01", "2023-07-31", false),
                                         annee("a24", "2024-2025", "2024-09-01", "2025-07-31", true),
                                         annee("a23", "2023-2024", "2023-09-01", "2024-07-31", false)};
        auto classe = [](const char* id, const char* nom, const char* annee) {
            return Json{
                {"id", id},     {"nom", nom}, {"annee_scolaire", annee}, {"niveau", "n"}, {"niveau_nom", "Collège"},
                {"ecole", "e1"}};
        };
        lignes[u("classes")] = {classe("c1", "6e B", "a24"), classe("c2", "cp", "a24"), classe("c3", "CM1", "a24"),
                                classe("c4", "6e A", "a24"), classe("c5", "5e A", "a23")};
    }
};

// A clock whose every reading is 100 ms after the last: every breath of a busy scope happens.
struct HorlogeRapide : horloge::Horloge {
    mutable qint64 t = 0;
    qint64 monotone_ms() const override { return t += 100; }
};

// The sentences of every busy veil, in the order they were painted, and how many veils went up.
struct Voiles : QObject {
    QStringList textes;
    int montres = 0;
    HorlogeRapide horloge;
    Voiles() {
        qApp->installEventFilter(this);
        occupation::poser_l_horloge(&horloge);
    }
    ~Voiles() override {
        occupation::poser_l_horloge(nullptr);
        qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* objet, QEvent* evenement) override {
        if (evenement->type() == QEvent::Paint || evenement->type() == QEvent::Show)
            if (auto* v = qobject_cast<occupation::Voile*>(objet)) {
                if (evenement->type() == QEvent::Show) ++montres;
                if (textes.isEmpty() || textes.last() != v->texte) textes << v->texte;
            }
        return false;
    }
};

struct Poste {
    Ecole ecole;
    QPointer<page_import::PageImport> page;
    QTemporaryDir dossier;

    explicit Poste(page_import::Descripteurs moteurs, importation::Droits droits = std::nullopt) {
        page = new page_import::PageImport(std::move(moteurs), ecole.connu, {}, std::move(droits), u("a24"));
        page->resize(1280, 800);
        page->show();
        QApplication::setActiveWindow(page);
    }
    ~Poste() { delete page.data(); }

    static QStringList libelles(const QComboBox* c) {
        QStringList l;
        for (int i = 0; i < c->count(); ++i) l << c->itemText(i);
        return l;
    }
    // Opens the selector's list from the keyboard, walks to item `i` and takes it.
    static void prendre(selecteur::Selecteur* s, int i) { soutien::prendre(s, i); }
    // A "Devient" list taken from the keyboard: focused, then Down or Up to item `i`, each key
    // typed to the list that has the keyboard (each choice redraws the table); Home and End for
    // the first and the last item.
    static void devient(QComboBox* c, int i) {
        c->setFocus();
        if (i == 0) QTest::keyClick(c, Qt::Key_Home);
        if (i < 0) QTest::keyClick(c, Qt::Key_End);
        for (int pas = 0; pas < 40 && i > 0; ++pas) {
            auto* f = qobject_cast<QComboBox*>(QApplication::focusWidget());
            ASSERT_NE(f, nullptr);
            if (f->currentIndex() == i) break;
            QTest::keyClick(f, f->currentIndex() < i ? Qt::Key_Down : Qt::Key_Up);
        }
        QApplication::processEvents();
    }
    QString bandeau() const { return page->bandeau->texte(); }
    QComboBox* choix(int rang) const { return qobject_cast<QComboBox*>(page->tableau_colonnes->cellWidget(rang, 2)); }
    QString cellule(int rang, int colonne) const {
        const QTableWidgetItem* i = page->tableau_colonnes->item(rang, colonne);
        return i ? i->text() : QString();
    }
    // Writes the file under the test's folder and opens it as the file dialog would.
    QString ecrire(const QString& nom, const QByteArray& octets) const {
        const QString chemin = dossier.filePath(nom);
        QFile f(chemin);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(octets);
        return chemin;
    }
};

inline page_import::Descripteurs eleves_etudiants_historique() {
    return {&importation::MoteurEleves::DESCRIPTEUR(), &importation::MoteurEtudiants::DESCRIPTEUR(), &HISTORIQUE()};
}

// One sheet of a workbook: the header row, then the rows.
inline QByteArray classeur(const QList<QList<tableur::Valeur>>& lignes) {
    tableur::FeuilleEcrite f;
    f.nom = u("Liste");
    f.lignes = lignes;
    return tableur::ecrire_xlsx({f});
}

}  // namespace essai_import
