// CTest label: simulateur
// What a keyboard user sees: whether the theme's style sheet draws the focus of a widget (one of
// its `:focus` rules names the widget's class or one it inherits, with its object name and
// property test when the rule has them), and the window that holds a screen at a given size.
#pragma once

#include <QApplication>
#include <QMetaObject>
#include <QRegularExpression>
#include <QScrollArea>
#include <QString>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace essai_clavier {

struct RegleFocus {
    QString classe;
    QString nom;
    QString propriete;
    QString valeur;
};

inline QList<RegleFocus> regles_focus(const QString& feuille) {
    QList<RegleFocus> regles;
    static const QRegularExpression motif(
        QStringLiteral(R"((?:^|[\s,}])([A-Za-z]\w*)(?:#(\w+))?(?:\[(\w+)=\"([^\"]*)\"\])?:focus\b)"));
    for (auto it = motif.globalMatch(feuille); it.hasNext();) {
        const auto m = it.next();
        regles.append({m.captured(1), m.captured(2), m.captured(3), m.captured(4)});
    }
    return regles;
}

inline bool marque_le_focus(const QWidget* w, const QList<RegleFocus>& regles) {
    for (const QMetaObject* meta = w->metaObject(); meta; meta = meta->superClass()) {
        const QString classe = QString::fromLatin1(meta->className());
        for (const RegleFocus& r : regles) {
            if (r.classe != classe) continue;
            if (!r.nom.isEmpty() && r.nom != w->objectName()) continue;
            if (!r.propriete.isEmpty() && w->property(r.propriete.toLatin1().constData()).toString() != r.valeur)
                continue;
            return true;
        }
    }
    return false;
}

inline QString decrire(const QWidget* w) {
    if (!w) return QStringLiteral("<aucun>");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + w->objectName();
}

// A window of `largeur` × `hauteur` whose scrolling body holds `contenu`, shown and active.
class Fenetre : public QWidget {
public:
    Fenetre(QWidget* contenu, int largeur, int hauteur) {
        auto* disposition = new QVBoxLayout(this);
        auto* defilement = new QScrollArea(this);
        defilement->setWidgetResizable(true);
        defilement->setWidget(contenu);
        disposition->addWidget(defilement);
        resize(largeur, hauteur);
        show();
        activateWindow();
        ok = QTest::qWaitForWindowActive(this);
    }
    bool ok = false;
};

}  // namespace essai_clavier
