/*
 * Holds the template editor's page and the two EcranRessource methods that prepare what a page
 * needs before opening it. importer gathers the known data, the rights, the active year and a
 * writer for the import page, then reloads the screen when the page reports its end.
 * ouvrir_l_editeur_de_modele gathers schools and pictures from the local mirror and stays in
 * charge of writing: the editor only hands back a body or an image file, and the screen stores it
 * through _une_ecriture, whose empty phrase means success.
 */
#include "ui/ressource/pages_speciales.h"

#include "api/capacites.h"
#include "api/client.h"
#include "regles/importation.h"
#include "stockage/attente.h"
#include "synchro/importation_ecrivain.h"
#include "ui/ressource/page_import.h"
#include "stockage/miroir.h"
#include "ui/kit/occupation.h"
#include "ui/ressource/ressource.h"
#include "ui/kit/vignettes.h"
#include "socle/valeurs.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace pages_speciales {

namespace {

// The body of a stand-in: what it is for, and that it is not here yet.
void dire_pas_encore(modale::Page& page) {
    page.dire(PAS_ENCORE, QStringLiteral("info"));
    QPushButton* fermer = page.bouton(QStringLiteral("Fermer"), QStringLiteral("principal"));
    // The page is also the connection's context, so the captured reference is not used once the
    // page is destroyed.
    QObject::connect(fermer, &QPushButton::clicked, &page, [&page] { page.reject(); });
}

}  // namespace

// A null row means a new template: identifiant then stays empty, and the row is not searched for
// an "id".
EditeurModele::EditeurModele(const Json& ligne_, const Paires& ecoles_, const QString& ecole_,
                             const QMap<QString, QPixmap>& images_, const Paires& images_du_modele_,
                             AjouterImage ajouter_image_, QWidget* parent)
    : modale::Page(QStringLiteral("Modèle de document"), QString(), parent, 1200),
      ligne(ligne_),
      ecoles(ecoles_),
      ecole(ecole_),
      images(images_),
      images_du_modele(images_du_modele_),
      ajouter_image(std::move(ajouter_image_)),
      identifiant(ligne_.is_object() ? valeurs::texte_de(ligne_, "id") : QString()) {
    setObjectName(QStringLiteral("EditeurModele"));
    dire_pas_encore(*this);
}

}  // namespace pages_speciales

// ---- What the resource screen opens ----

namespace ressource {

// Needs the mirror and the queue, but not the client: without one the page still opens, with an
// empty school and no writer.
void EcranRessource::importer() {
    if (!miroir || !file) return;
    const QString ecole = client ? client->ecole : QString();
    // Shared with the page, which goes on using it after this method has returned.
    auto connu = std::make_shared<importation::Connu>(*miroir, ecole);
    importation::Droits d;
    if (droits) d = *droits;
    const int revision = capacites ? capacites->revision : 0;
    page_import::Descripteurs offerts = page_import::offerts_du_poste(ressource.nom, *connu, d, revision);
    if (offerts.empty()) {
        dire(page_import::SANS_IMPORT, QStringLiteral("erreur"));
        return;
    }
    // Takes the first year marked active; stays empty when there is none.
    QString annee;
    for (const Json& a : connu->annees())
        if (valeurs::champ(a, "est_active") == Json(true)) {
            annee = valeurs::texte_de(a, "id");
            break;
        }
    // Stays an empty function when there is no client.
    importation::Ecrire ecrire;
    if (client) {
        // The shared pointer is captured by value: it keeps the writer alive as long as the page's
        // callback, and lets std::function copy that callback.
        auto ecrivain = std::make_shared<importation::Ecrivain>(*client, *file, *miroir);
        ecrire = [ecrivain](const importation::Ecriture& e) { return (*ecrivain)(e); };
    }
    auto* page = new page_import::PageImport(std::move(offerts), connu, ecrire, d, annee, this);
    connect(page, &page_import::PageImport::termine, this, [this](const importation::Bilan& bilan) {
        // Writes still waiting in the queue mean that part of the work is on this workstation
        // only: with one left the signal carries false and the notice, with none it carries true
        // and an empty text.
        const bool garde = file && file->nombre() > 0;
        Q_EMIT reseau(!garde, garde ? QStringLiteral("gardé sur ce poste") : QString());
        recharger();
        dire(QStringLiteral("Import : ") + bilan.phrase() + QStringLiteral("."),
             bilan.erreurs ? QStringLiteral("erreur") : QStringLiteral("info"));
    });
    page->open();
}

void EcranRessource::ouvrir_l_editeur_de_modele(const Json& ligne) {
    if (!miroir) return;
    const QString regardee = client ? client->ecole : QString();
    pages_speciales::Paires ecoles;
    for (const Json& e : miroir->lister(QStringLiteral("ecoles"), QString(), Json(), QStringLiteral("nom"))) {
        const QString id = valeurs::texte_de(e, "id");
        // Only the school being viewed is offered; all of them when none is.
        if (regardee.isEmpty() || regardee == id) ecoles.emplace_back(id, valeurs::texte_de(e, "nom"));
    }
    const QString modele = ligne.is_object() ? valeurs::texte_de(ligne, "id") : QString();
    QString ecole = ligne.is_object() ? valeurs::texte_de(ligne, "ecole") : QString();
    // The template's own school comes first, then the one viewed, then the first of the list; it
    // stays empty if all three are missing.
    if (ecole.isEmpty()) ecole = regardee;
    if (ecole.isEmpty() && !ecoles.empty()) ecole = ecoles.front().first;

    // The pictures seen once are on disk; a missing one is only asked of the background download.
    const auto image_de = [this](const Json& adresse) -> std::optional<QPixmap> {
        // A null or non-text address is treated as no picture.
        const QString a = adresse.is_string() ? QString::fromStdString(adresse.get<std::string>()) : QString();
        if (a.isEmpty()) return std::nullopt;
        const QString chemin = _vignettes()->chemin(a);
        if (!QFileInfo::exists(chemin)) {
            // The editor opens without waiting for the download: this picture is left out now and
            // can be found on disk at a later opening.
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
    pages_speciales::Paires du_modele;
    if (!modele.isEmpty()) {
        for (const Json& i : miroir->lister(QStringLiteral("images-modeles"), QString(), Json{{"modele", modele.toStdString()}})) {
            const QString id = valeurs::texte_de(i, "id");
            // The image is listed even when its picture is not on disk; only the entry in images
            // is then missing. The "fichier:" prefix keeps identifiers apart from the "logo" key.
            du_modele.emplace_back(id, valeurs::texte_de(i, "nom"));
            if (const auto p = image_de(valeurs::champ(i, "fichier"))) images.insert(QStringLiteral("fichier:") + id, *p);
        }
    }

    const pages_speciales::AjouterImage ajouter = [this](const QString& pour, const QString& chemin) -> std::optional<QString> {
        QFile f(chemin);
        if (!f.open(QIODevice::ReadOnly)) {
            dire(QStringLiteral("Ce fichier ne se lit pas."), QStringLiteral("erreur"));
            return std::nullopt;
        }
        // Chosen here and sent in the body, so the new image's identifier can be returned without
        // reading it from a reply.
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
    auto* editeur = new pages_speciales::EditeurModele(ligne, ecoles, ecole, images, du_modele, ajouter, this);
    // The editor may be destroyed while the write is running; the guarded pointer is then null and
    // the error is not shown on it.
    QPointer<pages_speciales::EditeurModele> garde(editeur);
    connect(editeur, &pages_speciales::EditeurModele::enregistre, this,
            [this, garde](const Json& corps, const QString& existant) {
                const QString phrase = _une_ecriture(
                    [&] { return existant.isEmpty() ? creer(corps) : modifier_la_ligne(existant, corps); });
                if (!phrase.isEmpty()) {
                    if (garde) garde->dire(phrase, QStringLiteral("erreur"));
                    // Nothing was stored, so the list is not reloaded.
                    return;
                }
                recharger();
            });
    editeur->open();
}

}  // namespace ressource
