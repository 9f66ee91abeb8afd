// The business pages a resource screen opens in place of its form, as stand-ins until their own
// screens come: the import page. It takes the arguments the resource screen gives, and says that
// it is not available on this workstation yet; it writes nothing itself.
#pragma once

#include "socle/json.h"
#include "ui/kit/modale.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ressource {
class EcranRessource;
}

namespace pages_speciales {

inline const QString PAS_ENCORE = QStringLiteral("Cet écran n'est pas encore disponible sur ce poste.");

// The import page over the school's mirror, for the resource of the screen that opens it.
class PageImport : public modale::Page {
    Q_OBJECT
public:
    PageImport(const QString& ressource, const std::optional<QStringList>& droits, const QString& annee, QWidget* parent);

    const QString ressource;
    const std::optional<QStringList> droits;
    // The identifier of the school's open year, empty when there is none.
    const QString annee;
};

}  // namespace pages_speciales
