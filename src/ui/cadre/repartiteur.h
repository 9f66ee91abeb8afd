// The command road of the workspace, apart from the workspace's own members (whose bodies live in
// repartiteur.cpp): the binding of a list of keys, once each, and the reading of a screen's
// members a screen or page offers (page::PageDuPoste). Window thread only.
#pragma once

#include "ui/kit/page.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <utility>

class QAbstractButton;
class QLineEdit;
class QObject;
class QShortcut;
class QWidget;

namespace repartiteur {

// Binds each (key in portable notation, command) pair on `parent`, in order: a key Qt cannot read
// and a key already bound are passed over, so the first pair of a key wins. `quand` is called with
// the key as bound and the pair's command each time the key fires. The shortcuts are children of
// `parent`; the map holds them by their key's portable text.
QMap<QString, QShortcut*> brancher(QWidget* parent, const QList<std::pair<QString, QString>>& paires,
                                   const std::function<void(const QString& touche, const QString& commande)>& quand);

// The portable text of a key as Qt reads it back ("" when Qt cannot read it).
QString portable(const QString& touche);

// The button `quoi` of a screen or page (page::PageDuPoste::bouton); nullptr when it has none.
QAbstractButton* bouton_nomme(QWidget* cible, page::Bouton quoi);
// The screen or page's own handling of a gesture word (page::PageDuPoste::executer_commande).
bool executer_commande(QWidget* cible, const QString& commande);
// The search field of a screen or page (its accessor, else a line edit named "recherche", then
// "champ"), whether shown or not; nullptr when none.
QLineEdit* champ_nomme(QWidget* cible);
// The screen a page carries (the child list's `ecran`), or nullptr.
QWidget* ecran_porte(QWidget* page);

}  // namespace repartiteur
