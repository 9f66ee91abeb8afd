// CTest label: formulaire
// What the form's tests share: a mirror in a temporary folder holding a few schools, and small
// catalogue entries made for one case.
#pragma once

#include "catalogue/ressources.h"
#include "socle/json.h"
#include "soutien/clavier_souris.h"
#include "soutien/gestes_formulaire.h"
#include "soutien/soutien.h"
#include "stockage/miroir.h"
#include "ui/ressource/formulaire.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QString>
#include <QTest>

#include <memory>

namespace soutien_formulaire {

// A mirror of its own, holding `ecoles` (objects with `id` and `nom`).
struct MiroirDEcoles {
    explicit MiroirDEcoles(const Json& ecoles = Json::array()) : miroir(dossier.chemin(), QStringLiteral("i|moi")) {
        miroir.poser(QStringLiteral("ecoles"), ecoles);
    }
    soutien::DossierTemporaire dossier;
    miroir::Miroir miroir;
};

inline Json trois_ecoles() {
    return Json::array({{{"id", "e2"}, {"nom", "Lycée Zoumana"}},
                        {{"id", "e1"}, {"nom", "Collège Amadou"}},
                        {{"id", "e3"}, {"nom", ""}}});
}

// A resource drawn from these fields alone.
inline ressources::Ressource ressource_de(QList<ressources::Champ> champs, bool par_ecole = false) {
    ressources::Ressource r;
    r.nom = QStringLiteral("essais");
    r.titre = QStringLiteral("Essais");
    r.description = QStringLiteral("Des champs pour voir");
    r.champs = std::move(champs);
    r.par_ecole = par_ecole;
    return r;
}

// A form of one field, created (no row) or modified.
inline std::unique_ptr<formulaire::FormulaireRessource> formulaire_de(const ressources::Champ& champ,
                                                                      const Json& ligne = Json()) {
    return std::make_unique<formulaire::FormulaireRessource>(ressource_de({champ}), nullptr, QString(), ligne);
}

// What the form reads from a field: its value in the body the form hands to its screen (a photo's
// new file under its key and "_base64"), null when the body leaves it out.
inline Json lu(const formulaire::FormulaireRessource& f, const ressources::Champ& c) {
    const Json corps = f.corps_du_formulaire();
    const std::string cle = json::utf8(c.type == QLatin1String("photo") ? c.cle + QStringLiteral("_base64") : c.cle);
    return corps.contains(cle) ? corps.at(cle) : Json();
}

// The window of `w` shown offscreen as the active one, when it is not yet.
inline void montrer(QWidget* w) {
    QWidget* fenetre = w->window();
    if (fenetre->isVisible()) return;
    fenetre->setAttribute(Qt::WA_DontShowOnScreen);
    soutien::montrer(*fenetre);
}

// A one-line field typed over as a person types it, its window shown first.
inline void taper(QLineEdit* champ, const QString& texte) {
    montrer(champ);
    soutien::taper(champ, texte);
}

// A text of several lines typed over: a click, everything chosen and typed over, Return for each
// line break.
inline void taper(QPlainTextEdit* champ, const QString& texte) {
    montrer(champ);
    soutien::cliquer(champ->viewport());
    QTest::keyClick(champ, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(champ, Qt::Key_Delete);
    const QStringList lignes = texte.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        if (i > 0) QTest::keyClick(champ, Qt::Key_Return);
        soutien::frapper(champ, lignes[i]);
    }
}

// A button or box clicked at its place, its window shown first.
inline void cliquer(QWidget* w) {
    montrer(w);
    soutien::cliquer(w);
}

// The entry of that data taken from the keyboard, its window shown first.
inline bool prendre(QComboBox* liste, const QString& donnee) {
    montrer(liste);
    return soutien::prendre_la_donnee(liste, donnee);
}

inline const ressources::Ressource& eleves() { return *ressources::trouver(u"eleves"); }

}  // namespace soutien_formulaire
