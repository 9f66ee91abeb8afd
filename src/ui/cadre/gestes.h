// The workspace's gesture tables (bodies in espace_registre.cpp): what carries each gesture word
// on a screen or page. Read by the dispatcher (`repartiteur.h`) and the workspace alike.
#pragma once

#include "ui/kit/page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace espace {

// ---- Gesture tables ------------------------------------------------------------------------

// Gesture word, then the buttons of the screen or page that carry it (page::PageDuPoste::bouton), in order.
const QList<std::pair<QString, QList<page::Bouton>>>& BOUTONS_DES_GESTES();
// Gesture word, then texts that carry it, in order.
using TableDesGestes = QList<std::pair<QString, QStringList>>;
// Gesture word, then the beginnings of button texts (without "&") that carry it, in order.
const TableDesGestes& LIBELLES_DES_GESTES();
// Gesture word, then the sentence the status bar says when nothing carried it.
const QList<std::pair<QString, QString>>& ABSENTS();

}  // namespace espace
