// The graphical template editor a resource screen opens in place of its form, given what the
// screen knows (its mirror, its pictures, its write road).
#include "ui/editeur/editeur_modele.h"

#include "api/client.h"
#include "socle/valeurs.h"
#include "stockage/miroir.h"
#include "ui/kit/vignettes.h"
#include "ui/ressource/ressource.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPointer>
#include <QUuid>

namespace ressource {

// Gathers what the template editor needs from the mirror, then opens it and serves as its write
// road. A row that is not an object stands for a new template: its id is empty, so no image rows
// are looked up. Without a mirror nothing opens. The two lambdas given to the editor come back to
// creer and modifier_la_ligne of this screen.
void EcranRessource::ouvrir_l_editeur_de_modele(const Json& ligne) {
    if (!miroir) return;
    const QString regardee = client ? client->ecole : QString();
    editeur_modele::Paires ecoles;
    for (const Json& e : miroir->lister(QStringLiteral("ecoles"), QString(), Json(), QStringLiteral("nom"))) {
        const QString id = valeurs::texte_de(e, "id");
        // A client tied to one school narrows the list to that school; with no client or no school
        // set, the whole list is offered.
        if (regardee.isEmpty() || regardee == id) ecoles.emplace_back(id, valeurs::texte_de(e, "nom"));
    }
    const QString modele = ligne.is_object() ? valeurs::texte_de(ligne, "id") : QString();
    // The school is chosen in order: the row's own, else the client's, else the first of the list.
    // It stays empty when none of them exists.
    QString ecole = ligne.is_object() ? valeurs::texte_de(ligne, "ecole") : QString();
    if (ecole.isEmpty()) ecole = regardee;
    if (ecole.isEmpty() && !ecoles.empty()) ecole = ecoles.front().first;

    // The pictures seen once are on disk; a missing one is only asked of the background download.
    const auto image_de = [this](const Json& adresse) -> std::optional<QPixmap> {
        const QString a = adresse.is_string() ? QString::fromStdString(adresse.get<std::string>()) : QString();
        if (a.isEmpty()) return std::nullopt;
        const QString chemin = _vignettes()->chemin(a);
        // A picture absent from the disk gives no pixmap this time: its download is requested when
        // the thumbnails have a client, and the editor opens without waiting for it.
        if (!QFileInfo::exists(chemin)) {
            if (_vignettes()->client) _vignettes()->demander({a});
            return std::nullopt;
        }
        QPixmap p;
        if (!p.load(chemin) || p.isNull()) return std::nullopt;
        return p;
    };
    QMap<QString, QPixmap> images;
    if (!ecole.isEmpty())
        if (const std::optional<Json> e = miroir->lire(QStringLiteral("ecoles"), ecole))
            if (const auto logo = image_de(valeurs::champ(*e, "logo"))) images.insert(QStringLiteral("logo"), *logo);
    editeur_modele::Paires du_modele;
    if (!modele.isEmpty()) {
        for (const Json& i :
             miroir->lister(QStringLiteral("images-modeles"), QString(), Json{{"modele", modele.toStdString()}})) {
            const QString id = valeurs::texte_de(i, "id");
            du_modele.emplace_back(id, valeurs::texte_de(i, "nom"));
            // The map's keys are "logo" for the school and "fichier:" plus the image row's id for
            // the template's pictures. An image without a readable file still keeps its entry in
            // du_modele.
            if (const auto p = image_de(valeurs::champ(i, "fichier")))
                images.insert(QStringLiteral("fichier:") + id, *p);
        }
    }

    const editeur_modele::AjouterImage ajouter = [this](const QString& pour,
                                                        const QString& chemin) -> std::optional<QString> {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            dire(QStringLiteral("Ce fichier ne se lit pas."), QStringLiteral("erreur"));
            return std::nullopt;
        }
        // The id is drawn here and sent in the body, so that the editor can refer to the image at
        // once even if the write was merely queued.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        const Json corps = {{"modele", pour.toStdString()},
                            {"nom", QFileInfo(chemin).completeBaseName().toStdString()},
                            {"fichier_base64", f.readAll().toBase64().toStdString()},
                            {"id", id.toStdString()}};
        const ressources::Ressource* images_modeles = ressources::PAR_NOM().value(QStringLiteral("images-modeles"));
        const QString phrase = _une_ecriture([&] { return creer(corps, images_modeles); });
        if (!phrase.isEmpty()) {
            dire(phrase, QStringLiteral("erreur"));
            return std::nullopt;
        }
        return id;
    };
    auto* editeur = new editeur_modele::EditeurModele(ligne, ecoles, ecole, images, du_modele, ajouter, this);
    // The lambda below may run when the editor is already gone, so it holds a guarded pointer and
    // tests it before reporting a refusal.
    QPointer<editeur_modele::EditeurModele> garde(editeur);
    connect(editeur, &editeur_modele::EditeurModele::enregistre, this,
            [this, garde](const Json& corps, const QString& existant) {
                const QString phrase = _une_ecriture(
                    [&] { return existant.isEmpty() ? creer(corps) : modifier_la_ligne(existant, corps); });
                if (!phrase.isEmpty()) {
                    // The editor's confirmation gives way, and a refused creation is not kept.
                    if (garde) garde->refuser_l_enregistrement(phrase);
                    return;
                }
                recharger();
            });
    // open() returns at once, unlike exec(), so the lambdas must not refer to locals of this
    // method.
    editeur->open();
}

}  // namespace ressource
