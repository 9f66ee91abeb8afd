// The business pages a resource screen opens in place of its form, as stand-ins until their own
// screens come: the class council of the report cards and the graphical template editor. Each takes
// the arguments and gives the signals the resource screen uses, and says that it is not available
// on this workstation yet; none of them writes anything itself.
#pragma once

#include "socle/json.h"
#include "ui/kit/modale.h"

#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ressource {
class EcranRessource;
}

namespace pages_speciales {

inline const QString PAS_ENCORE = QStringLiteral("Cet écran n'est pas encore disponible sur ce poste.");

using Paires = std::vector<std::pair<QString, QString>>;

// The image callback of the template editor: the template's identifier and an accepted image
// file give the new image's identifier, or none when it was not taken.
using AjouterImage = std::function<std::optional<QString>(const QString& modele, const QString& chemin)>;

// The graphical template editor: the template row (null for a new one), the schools to choose
// from and the one chosen, the pictures by key ("logo", "fichier:" and an image identifier) and
// the template's images (identifier, name).
class EditeurModele : public modale::Page {
    Q_OBJECT
public:
    EditeurModele(const Json& ligne, const Paires& ecoles, const QString& ecole, const QMap<QString, QPixmap>& images,
                  const Paires& images_du_modele, AjouterImage ajouter_image, QWidget* parent);

    const Json ligne;
    const Paires ecoles;
    const QString ecole;
    QMap<QString, QPixmap> images;
    Paires images_du_modele;
    const AjouterImage ajouter_image;
    // The template's identifier: the row's `id` as text, empty for a new template.
    QString identifiant;

Q_SIGNALS:
    // The body to store and the identifier of the template already stored (empty for a new one).
    void enregistre(const Json& corps, const QString& existant);
};

}  // namespace pages_speciales
