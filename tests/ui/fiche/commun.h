// CTest label: fiche_decrite
// What the described record tests share: a holder of pages standing for the workspace (its
// screens are a list the test writes), the signals a record window emitted, and finders of the
// drawn widgets.
#pragma once

#include "ui/fiche/fiche_decrite.h"
#include "ui/kit/modale.h"
#include "ui/kit/widgets.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <vector>

namespace essai_fiche {

// The workspace seen from a page: it stacks pages and opens the screens whose codes it lists
// ("r:" and the resource, or a menu entry's code).
class Espace : public QWidget, public modale::Navigateur {
public:
    QStringList ecrans;
    std::vector<modale::Page*> pages;
    void empiler(modale::Page* page) override {
        pages.push_back(page);
        page->setParent(this);
        page->show();
    }
    void retirer_la_page(modale::Page* page) override { std::erase(pages, page); }
    bool sait_ouvrir(const QString& nom, const QVariantMap& defauts = {}) const override {
        const QString entree = defauts.value(QStringLiteral("_entree")).toString();
        return entree.isEmpty() ? ecrans.contains(QStringLiteral("r:") + nom) : ecrans.contains(entree);
    }
};

// Every signal of a record window, in the order they came.
struct Signaux {
    std::vector<std::pair<QString, QString>> modifier, fiches, documents;
    std::vector<std::pair<QString, QVariantMap>> ressources;
    std::vector<std::pair<bool, QString>> reseau;
    explicit Signaux(fiche_decrite::FicheDecrite* f) {
        using F = fiche_decrite::FicheDecrite;
        QObject::connect(f, &F::modifier, f,
                         [this](const QString& r, const QString& i) { modifier.emplace_back(r, i); });
        QObject::connect(f, &F::ouvrir_fiche, f,
                         [this](const QString& t, const QString& i) { fiches.emplace_back(t, i); });
        QObject::connect(f, &F::document, f,
                         [this](const QString& c, const QString& t) { documents.emplace_back(c, t); });
        QObject::connect(f, &F::ouvrir_ressource, f,
                         [this](const QString& n, const QVariantMap& d) { ressources.emplace_back(n, d); });
        QObject::connect(f, &F::reseau, f, [this](bool l, const QString& d) { reseau.emplace_back(l, d); });
    }
};

// The texts of the footer's buttons, left to right.
inline QStringList pied(const fiche_decrite::FicheDecrite& f) {
    QStringList t;
    for (int i = 0; i < f.boutons->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(f.boutons->itemAt(i)->widget())) t << b->text();
    return t;
}

inline QStringList titres_des_onglets(const fiche_decrite::FicheDecrite& f) {
    QStringList t;
    for (int i = 0; i < f.onglets->count(); ++i) t << f.onglets->tabText(i);
    return t;
}

// The tables of the current tab page's blocks, top to bottom.
inline QList<QTableWidget*> tables_de(QWidget* page) {
    return page ? page->findChildren<QTableWidget*>() : QList<QTableWidget*>{};
}

// The texts of a table's column, top to bottom.
inline QStringList colonne(QTableWidget* t, int c) {
    QStringList l;
    for (int r = 0; r < t->rowCount(); ++r) l << (t->item(r, c) ? t->item(r, c)->text() : QString());
    return l;
}

// A double-click on row `r` of a table as the person makes it: a click, then the double-click.
inline void double_clic(QTableWidget* t, int r) {
    const QPoint p = t->visualRect(t->model()->index(r, 0)).center();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    QTest::mouseDClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, p);
}

}  // namespace essai_fiche
