// The two ways out of the template editor: the preview, drawn on the workstation and shown in the
// PDF viewer, and the save, handed to whoever opened the editor through `enregistre`, with the
// outcome the receiver gives back.
#include "ui/editeur/editeur_modele.h"

#include "regles/modeles/mise_en_page.h"
#include "socle/valeurs.h"
#include "ui/kit/document.h"
#include "ui/kit/selecteur.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUuid>

namespace editeur_modele {

// Nothing is drawn while the template has errors: the first two messages at most are shown and the
// method stops there.
void EditeurModele::apercu() {
    const QStringList e = mise_en_page::valider(modele, type_document);
    if (!e.isEmpty()) {
        dire(e.mid(0, 2).join(QLatin1Char(' ')), QStringLiteral("erreur"));
        return;
    }
    QTemporaryDir dossier(QDir::tempPath() + QStringLiteral("/mirevo-apercu-XXXXXX"));
    // open() returns at once and `dossier` is destroyed at the end of this method; with automatic
    // removal the PDF would vanish while the viewer is still showing it.
    dossier.setAutoRemove(false);
    const QString fichier = rendu_modele::pdf(dossier.filePath(QStringLiteral("apercu.pdf")), {feuille()});
    auto* page =
        new document::ApercuPdf(fichier, QStringLiteral("Aperçu — ") + valeurs::sans_blancs(nom->text()), this);
    page->open();
}

// Serves both the save and the change detection through _etat(). The type and the school are
// present only while `identifiant` is empty, so the body changes shape once the template has been
// created.
Json EditeurModele::corps_a_enregistrer() const {
    Json corps = Json::object();
    corps["nom"] = valeurs::sans_blancs(nom->text()).toStdString();
    corps["mise_en_page"] = Json(modele);
    corps["est_actif"] = actif->isChecked();
    corps["type_libelle"] = mise_en_page::LIBELLES_TYPES.value(type_document).toStdString();
    if (identifiant.isEmpty()) {
        corps["type_document"] = type_document.toStdString();
        corps["ecole"] = choix_ecole->currentData().toString().toStdString();
        corps["ecole_nom"] =
            choix_ecole->currentIndex() >= 0 ? choix_ecole->currentText().toStdString() : std::string();
    }
    return corps;
}

// The emission is expected to run the receiver before it returns: a refusal reaches _refus through
// refuser_l_enregistrement() during the emit and is read right after it. _refus is cleared
// beforehand so that an earlier refusal does not count again.
void EditeurModele::enregistrer() {
    const QStringList e = erreurs();
    if (!e.isEmpty()) {
        dire(e.mid(0, 2).join(QLatin1Char(' ')), QStringLiteral("erreur"));
        return;
    }
    Json corps = corps_a_enregistrer();
    _refus.reset();
    if (identifiant.isEmpty()) {
        // The body was built above while the identifier was still empty, so it carries the type
        // and the school. The new identifier is added to it, and the empty second argument of the
        // signal marks a creation.
        identifiant = QUuid::createUuid().toString(QUuid::WithoutBraces);
        corps["id"] = identifiant.toStdString();
        choix_type->setEnabled(false);
        choix_ecole->setEnabled(false);
        Q_EMIT enregistre(corps, QString());
        if (_refus) {
            // Nothing was created: the next save is a creation again, of any type and school.
            identifiant.clear();
            choix_type->setEnabled(true);
            choix_ecole->setEnabled(true);
            dire(*_refus, QStringLiteral("erreur"));
            return;
        }
        // Taken after `identifiant` is set, hence without type and school, as later calls of
        // _etat() will be. The state from before the creation would differ and report unsaved
        // changes at once.
        _etat_enregistre = _etat();
        dire(QStringLiteral("Modèle enregistré : vous pouvez maintenant y ajouter des images."),
             QStringLiteral("info"));
        return;
    }
    Q_EMIT enregistre(corps, identifiant);
    if (_refus) {
        dire(*_refus, QStringLiteral("erreur"));
        return;
    }
    _etat_enregistre = _etat();
    dire(QStringLiteral("Modèle enregistré."), QStringLiteral("info"));
}

// The state is the serialised body, so two states are compared as plain text.
QString EditeurModele::_etat() const {
    Json corps = corps_a_enregistrer();
    // The school's name follows its identifier; only what the person chose counts.
    corps.erase("ecole_nom");
    return QString::fromStdString(corps.dump());
}

QString EditeurModele::travail_non_envoye() const {
    if (est_finie() || _etat() == _etat_enregistre) return {};
    const QString nom = titre ? titre->text() : QString();
    return (nom.isEmpty() ? QString() : QStringLiteral("« ") + nom + QStringLiteral(" » : ")) +
           QStringLiteral("le modèle a des changements non enregistrés.");
}

void EditeurModele::fermer() {
    fermer_sans_perdre(_etat() != _etat_enregistre, QStringLiteral("Fermer l'éditeur"),
                       QStringLiteral("Le modèle a des changements non enregistrés : fermer quand même ?"));
}

// Has to be called while `enregistre` is being emitted: enregistrer() looks at _refus as soon as
// the emission returns.
void EditeurModele::refuser_l_enregistrement(const QString& phrase) {
    _refus = phrase;
    dire(phrase, QStringLiteral("erreur"));
}

}  // namespace editeur_modele
