// The keyboard and mouse help: a page of the workspace's history (not a window) that lists every
// key of the one shortcut table by its group, then the palette's prefixes, what the right-click
// menus offer and the mouse gestures. Built once when opened, from in-memory tables only.
#pragma once

#include "socle/raccourcis.h"
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <tuple>
#include <utility>

namespace widgets {
class Carte;
}

namespace aide {

inline constexpr int LARGEUR_TOUCHES = 210;
inline constexpr int LARGEUR_LIBELLE = 250;

// (where, what its menu offers) and (gesture, effect): the rows of the two last cards.
const QList<std::pair<QString, QString>>& CLICS_DROITS();
const QList<std::pair<QString, QString>>& SOURIS();

class PageRaccourcis : public modale::Page {
    Q_OBJECT
public:
    explicit PageRaccourcis(QWidget* parent = nullptr);

    // Always "Raccourcis", whatever the title.
    QString titre_court() const override;
    // Every non-empty label of the page, in the order of Qt's recursive search.
    QStringList textes() const;

    // A card of rows: (keys widget, label, note).
    using Ligne = std::tuple<QWidget*, QString, QString>;

private:
    // One key cap, shown as plain text.
    static QWidget* _clef(const QString& texte);
    // The keys of a row (its summary when it has one), or the single key `seule` without row.
    static QWidget* _touches(const raccourcis::Raccourci* r, const QString& seule = QString());
    static widgets::Carte* _carte(const QString& titre, const QList<Ligne>& lignes);
    friend struct essai::Acces<PageRaccourcis>;
};

}  // namespace aide
