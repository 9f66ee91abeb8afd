// CTest label: editeur_modele
// What the template editor's tests share: the editor shown in its own active window on a template
// row, and the gestures of a person on it (a button clicked by its text, a point of the page
// pressed, dragged and released in millimetres, a chooser's entry taken from the keyboard).
#pragma once

#include "regles/modeles/mise_en_page.h"
#include "socle/json.h"
#include "socle/valeurs.h"
#include "soutien/attente.h"
#include "soutien/selecteur_clavier.h"
#include "ui/editeur/editeur_modele.h"
#include "ui/kit/selecteur.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace essai_editeur {

using editeur_modele::EditeurModele;
using editeur_modele::Paires;

// A template of its own blocks on a page format.
inline Json gabarit(const char* format, Json blocs) {
    return Json{{"version", 1}, {"page", {{"format", format}, {"marge", 0}}}, {"blocs", std::move(blocs)}};
}

// A frame block at a place and size.
inline Json cadre(double x, double y, double l, double h) {
    return mise_en_page::nouveau_bloc(QStringLiteral("cadre"), x, y, l, h);
}

struct Banc {
    explicit Banc(const Json& ligne = nullptr, const Paires& ecoles = {}, const QString& ecole = {},
                  QSize taille = {1280, 860})
        : e(std::make_unique<EditeurModele>(ligne, ecoles, ecole, QMap<QString, QPixmap>{}, Paires{}, nullptr)) {
        e->resize(taille);
        e->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(e.get()));
        QApplication::setActiveWindow(e.get());
        EXPECT_TRUE(soutien::attendre([&] { return QApplication::activeWindow() == e.get(); }, 5000));
    }

    // The button of the page with that text.
    QPushButton* bouton(const QString& texte) const {
        for (QPushButton* b : e->findChildren<QPushButton*>())
            if (b->text() == texte) return b;
        ADD_FAILURE() << "pas de bouton " << texte.toStdString();
        return nullptr;
    }
    void cliquer(const QString& texte) const {
        if (QPushButton* b = bouton(texte)) QTest::mouseClick(b, Qt::LeftButton);
    }

    // A point of the page, in millimetres from its top-left corner, on the view's viewport.
    QPoint point(double x, double y) const { return e->vue->mapFromScene(QPointF(x, y) * editeur_modele::ECHELLE); }
    QWidget* ecran() const { return e->vue->viewport(); }
    void presser(QPoint p) const { QTest::mousePress(ecran(), Qt::LeftButton, {}, p); }
    void glisser(QPoint vers) const { QTest::mouseMove(ecran(), vers); }
    void lacher(QPoint p) const { QTest::mouseRelease(ecran(), Qt::LeftButton, {}, p); }
    // A click without movement on a point of the page.
    void cliquer_mm(double x, double y) const { QTest::mouseClick(ecran(), Qt::LeftButton, {}, point(x, y)); }

    const Json& bloc(int r) const { return e->modele["blocs"][static_cast<size_t>(r)]; }
    double val(int r, const char* cle) const { return valeurs::reel_ou(valeurs::champ(bloc(r), cle), -999); }
    int nombre_de_blocs() const { return static_cast<int>(e->modele["blocs"].size()); }

    // Replaces the name as a person does: everything selected, then the new text typed.
    void nommer(const QString& texte) const {
        QTest::mouseClick(e->nom, Qt::LeftButton);
        QTest::keyClick(e->nom, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e->nom, Qt::Key_Delete);
        QTest::keyClicks(e->nom, texte);
    }

    // Opens a chooser from the keyboard, walks to the entry `i` and takes it; the editor gets the
    // activation back.
    void prendre(selecteur::Selecteur* s, int i) const { soutien::prendre(s, i, e.get()); }

    std::unique_ptr<EditeurModele> e;
};

// Whether a length lies on the 0.5 mm grid.
inline bool sur_la_grille(double v) { return v * 2 == static_cast<double>(static_cast<long long>(v * 2)); }

}  // namespace essai_editeur
