// The command palette: the workstation's commands first, then what the school holds, searched in
// the mirror as one types. This is the least the workspace needs of it: the list, the typed
// text, and the two signals by which a choice leaves it.
#pragma once

#include "commandes.h"
#include "../recherche.h"  // the search rules, beside this folder
#include "ui/modale.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListWidget;
class QListWidgetItem;

namespace miroir {
class Miroir;
}

namespace ui::recherche {

struct OptionsPalette {
    QList<commandes::Commande> commandes{};
    QList<commandes::Commande> recents{};
    QList<commandes::Commande> frequentes{};
    QString texte{};
    // The identifiers of the viewed year; none: every year.
    std::optional<QStringList> annees{};
    // A resource searched alone first; empty: the whole school.
    QString contexte{};
};

class PaletteRecherche : public modale::Dialogue {
    Q_OBJECT
public:
    PaletteRecherche(miroir::Miroir* miroir, const QString& ecole, QWidget* parent = nullptr,
                     OptionsPalette options = {});

    miroir::Miroir* const miroir;
    const QString ecole;
    const OptionsPalette options;
    QLineEdit* champ;
    QListWidget* liste;
    // The results of the last search of the school, in list order after the commands.
    QList<::recherche::Resultat> resultats;

    // Fills the list for `texte`.
    void chercher(const QString& texte);

Q_SIGNALS:
    // A row of the school chosen (resource, row identifier), before the palette closes.
    void ouvre(const QString& nom, const QString& identifiant);
    // A command chosen, after the palette closed.
    void commande(const QString& id);

protected:
    // The field takes the focus as the palette opens: the first letters typed are never lost.
    void showEvent(QShowEvent* evenement) override;
    void hideEvent(QHideEvent* evenement) override;
    // Up and Down in the field move the current line; keys typed before the palette's window
    // has the keyboard are carried to the field.
    bool eventFilter(QObject* objet, QEvent* evenement) override;

private:
    void arreter_le_relais();
    bool relais_ = false;
    void choisir(QListWidgetItem* ligne);
};

}  // namespace ui::recherche
