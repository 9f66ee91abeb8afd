// The searchable selector: to its callers a plain combo box, whose list opens with a search box
// above it. Every typed word, folded (no accents, no case), must occur in a row's label.
#pragma once

#include <QComboBox>
#include <QModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

class QFrame;
class QLineEdit;
class QListView;

namespace selecteur {

// Most rows the open list shows without scrolling; also the step of Page Down and Page Up.
inline constexpr int LIGNES_VISIBLES = 8;
// Least width of the open list.
inline constexpr int LARGEUR_MIN = 260;

// Keeps the rows whose folded label holds every folded word of the search.
class FiltrePlat : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FiltrePlat(QObject* parent = nullptr);
    // Sets the words from a search text and filters again.
    void chercher(const QString& texte);
    const QStringList& mots() const { return mots_; }

protected:
    bool filterAcceptsRow(int rang, const QModelIndex& parent) const override;

private:
    QStringList mots_;
};

// Whether every character of a key's text is printable, as a text a person types: the plain
// space is; controls, formats, surrogates, private use, unassigned characters and every other
// separator are not. An empty text is not.
bool imprimable(const QString& texte);

class Selecteur : public QComboBox {
    Q_OBJECT
public:
    explicit Selecteur(QWidget* parent = nullptr, const QString& invite = QStringLiteral("Rechercher…"));

    // The combo box's own list is never shown: these open and close the selector's.
    void showPopup() override;
    void hidePopup() override;

    // The width asked for, at least `voulue`, and the width it may be narrowed to when its row
    // lacks room (a screen's header at 1024 pixels beside the panel), rather than overlap its
    // neighbours. Zero for both: the combo box's own hints.
    void largeurs(int voulue, int repli);
    // Sized to its items, so that the whole current text shows while its row has room, and
    // narrowed down to `caracteres` characters only where the row has none.
    void au_contenu(int caracteres);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Whether the current text is wider than the room its field gives it: it is then drawn cut
    // with "…" and its tooltip shows it whole.
    bool coupe() const;

    // The open list, its search box, the list of kept rows and the filter.
    QFrame* fenetre() const { return fenetre_; }
    QLineEdit* recherche() const { return recherche_; }
    QListView* liste() const { return liste_; }
    FiltrePlat* filtre() const { return filtre_; }

protected:
    bool event(QEvent* evenement) override;
    void paintEvent(QPaintEvent* evenement) override;
    void keyPressEvent(QKeyEvent* evenement) override;
    bool eventFilter(QObject* objet, QEvent* evenement) override;
    void hideEvent(QHideEvent* evenement) override;

private:
    void ouvrir(const QString& amorce = QString());
    void placer();
    void pointer_le_courant();
    void sur_frappe(const QString& texte);
    void choisir(const QModelIndex& index);
    void deplacer(int pas);

    int voulue_ = 0;
    int repli_ = 0;
    int caracteres_ = 0;
    FiltrePlat* filtre_;
    QFrame* fenetre_;
    QLineEdit* recherche_;
    QListView* liste_;
};

}  // namespace selecteur
