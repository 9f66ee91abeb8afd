// The command palette: a light window over the workspace. The list under its field follows every
// keystroke in sections: the workstation's commands first, then what the school holds, searched
// in the mirror; nothing is asked of the server. The arrows choose a row, Return acts on it. Its
// only outputs are its two signals and its closing.
#pragma once

#include "catalogue/commandes.h"
#include "stockage/recherche.h"  // the search rules, beside this folder
#include "ui/kit/acces.h"
#include "ui/kit/modale.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace miroir {
class Miroir;
}

namespace ui::recherche {

inline constexpr int COMMANDES_EN_TETE = 7;
inline constexpr int CLASSES_MAX = 40;
inline const QString SECTION = QStringLiteral("section");
// Item data roles of a row: the kind text drawn at its right (or SECTION), and its key.
inline constexpr int ROLE_GENRE = Qt::UserRole + 1;
inline constexpr int ROLE_TOUCHE = Qt::UserRole + 2;
inline constexpr int HAUTEUR_TITRE = 26;
inline constexpr int HAUTEUR_LIGNE = 32;

// Draws a section title in small faint capitals, and at the right of a command what it is and
// its key; every other row is the style's own item, its text elided short of them.
class PeintreDePalette : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* peintre, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // What a row shows at its right: its kind text and its key, three spaces apart, the empty
    // ones left out.
    static QString droite(const QModelIndex& index);
};

// What a search that finds nothing shows.
inline const QString AUCUN_RESULTAT = QStringLiteral("Aucun résultat : essayez un autre mot.");

struct OptionsPalette {
    QList<commandes::Commande> commandes{};
    QList<commandes::Commande> recents{};
    QList<commandes::Commande> frequentes{};
    QString texte{};
    // The identifiers of the viewed year; none: every year.
    std::optional<QStringList> annees{};
    // A resource searched alone first; empty: the whole school.
    QString contexte{};
    // Whether the workspace opens a row of that resource for this account; empty: every one. A
    // row it would refuse is never offered.
    std::function<bool(const QString& ressource)> ouvrable{};
};

// What one row stands for: a section title (nothing), a command or a result of the school.
using Objet = std::variant<std::monostate, commandes::Commande, ::recherche::Resultat>;
using LigneDePalette = std::pair<QString, Objet>;

class PaletteRecherche : public modale::Dialogue {
    Q_OBJECT
public:
    PaletteRecherche(miroir::Miroir* miroir, const QString& ecole, QWidget* parent = nullptr,
                     OptionsPalette options = {});

    miroir::Miroir* const miroir;
    const QString ecole;
    const OptionsPalette options;
    // The resource searched alone; empty without context (or without mirror).
    QString contexte;
    QLineEdit* champ;
    QPushButton* bouton_ici = nullptr;
    QPushButton* bouton_partout = nullptr;
    QListWidget* liste;
    // The results of the school in the list, in list order; and what every row stands for.
    QList<::recherche::Resultat> resultats;

    // Rebuilds every row for `terme`; the first row that can be chosen becomes current.
    void chercher(const QString& terme);
    bool dans_le_contexte() const;
    // Acts on the current row: a command closes then emits `commande`; a result emits `ouvre`
    // then closes; anything else does nothing.
    void valider();
    // The text of every row as stored, titles included.
    QStringList textes() const;

Q_SIGNALS:
    // A row of the school chosen (resource, row identifier), before the palette closes.
    void ouvre(const QString& nom, const QString& identifiant);
    // A command chosen, after the palette closed.
    void commande(const QString& id);

protected:
    void keyPressEvent(QKeyEvent* evenement) override;
    // The field takes the focus as the palette opens: the first letters typed are never lost.
    void showEvent(QShowEvent* evenement) override;
    void hideEvent(QHideEvent* evenement) override;
    // Up, Down and the page keys typed in the field move the choice; keys typed before the
    // palette's window has the keyboard are carried to the field.
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void _section(const QString& titre);
    void _commande(const commandes::Commande& c);
    void _resultat(const ::recherche::Resultat& r);
    void _sur_portee(bool coche);
    // The palette's own keys; true when the key was taken.
    bool _touche(int touche);
    void arreter_le_relais();
    bool relais_ = false;
    QList<LigneDePalette> _lignes;
    // The classes of "#": of the viewed school and year, by folded name, at most CLASSES_MAX.
    QList<::recherche::Resultat> _classes(const QString& terme) const;
    // The mirror's rows of a resource for the viewed school and year; none without a mirror.
    std::vector<Json> _lister(const QString& ressource) const;
    // Makes current the nearest row that can be chosen from `depart` stepping by `pas`.
    void _aller(int depart, int pas);
    friend struct essai::Acces<PaletteRecherche>;
};

}  // namespace ui::recherche
