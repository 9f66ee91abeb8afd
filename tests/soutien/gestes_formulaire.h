// The gestures of the resource screen's and its form's tests: an entry of a drop-down or of a
// searchable chooser taken by the keyboard by what it stands for. For widget tests only (needs
// the application and Qt Test).
#pragma once

#include "soutien/clavier_souris.h"
#include "soutien/espace_ouvert.h"
#include "ui/cadre/espace.h"
#include "ui/cadre/palette.h"
#include "ui/kit/selecteur.h"
#include "ui/ressource/formulaire.h"
#include "ui/ressource/ressource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QWidget>

namespace soutien {

// The entry of rank `rang` of `liste` taken as a person takes it: a chooser opened by Down and
// walked by the arrows from its current row, a plain drop-down opened by a click, then Return.
// The window is shown first when it is not. False when the entry was not taken.
inline bool prendre_au_rang(QComboBox* liste, int rang) {
    if (!liste || rang < 0 || rang >= liste->count()) return false;
    if (!liste->window()->isVisible()) montrer(*liste->window());
    auto* s = qobject_cast<selecteur::Selecteur*>(liste);
    if (!s) return choisir_au_clavier(liste, rang);
    QTest::keyClick(s, Qt::Key_Down);
    if (!s->fenetre()->isVisible()) return false;
    const int depuis = s->liste()->currentIndex().isValid() ? s->liste()->currentIndex().row() : 0;
    for (int k = depuis; k < rang; ++k) QTest::keyClick(s->recherche(), Qt::Key_Down);
    for (int k = depuis; k > rang; --k) QTest::keyClick(s->recherche(), Qt::Key_Up);
    QTest::keyClick(s->recherche(), Qt::Key_Return);
    QApplication::processEvents();
    // The list closed, the window manager gives the keyboard back (the offscreen platform does not).
    QApplication::setActiveWindow(s->window());
    return s->currentIndex() == rang;
}

// The entry whose data is `donnee` taken so; false when the list offers none.
inline bool prendre_la_donnee(QComboBox* liste, const QString& donnee) {
    return liste && prendre_au_rang(liste, liste->findData(donnee));
}

// The fields of a resource form filled as a person fills them, then « Enregistrer » clicked: a list
// takes the entry of that data from the keyboard, a field is typed over with the value's text (a
// number as it is typed, a decimal comma). False when a field is missing or refused the value.
inline bool remplir_et_enregistrer(formulaire::FormulaireRessource* f, const Json& valeurs) {
    if (!f) return false;
    if (!f->window()->isVisible()) montrer(*f->window());
    QApplication::setActiveWindow(f->window());
    for (auto it = valeurs.begin(); it != valeurs.end(); ++it) {
        QWidget* w = f->widget(QString::fromStdString(it.key()));
        const QString texte = it.value().is_string() ? QString::fromStdString(it.value().get<std::string>())
                                                     : QString::fromStdString(it.value().dump());
        if (auto* liste = qobject_cast<QComboBox*>(w)) {
            if (!prendre_la_donnee(liste, texte)) return false;
        } else if (auto* champ = qobject_cast<QLineEdit*>(w)) {
            taper(champ, QString(texte).replace(QLatin1Char('.'), QLatin1Char(',')));
        } else {
            return false;
        }
    }
    cliquer(f->bouton_enregistrer);
    return true;
}

// Opens a list's screen from the palette as a person does (« Aller à <titre> », Return): the
// screen shown and loaded; nullptr when a step failed.
inline ressource::EcranRessource* ouvrir_la_liste_par_la_palette(espace::Espace& e, const QString& titre) {
    if (!aller_par_la_palette(e, titre)) return nullptr;
    auto* ecran = qobject_cast<ressource::EcranRessource*>(e.ecran_courant());
    return ecran && ecran->ressource.titre == titre ? ecran : nullptr;
}

}  // namespace soutien
