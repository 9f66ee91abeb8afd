// CTest label: bulletins_justes
// The demo instance's report cards read from every place that shows them: the stored card, the
// council page, the pupil record, the grades screen's averages, the printed card's text and the
// year transition's proposal.
#pragma once

#include "api/client.h"
#include "regles/moyenne_generale.h"
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"
#include "stockage/config.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryFile>

#include <map>
#include <vector>

namespace essai_bulletins {

inline QString id(const Json& v) { return valeurs::texte(v); }
inline QString texte(const Json& l, const char* cle) { return valeurs::texte_de(l, cle); }

// The text of a PDF served at an API path, page after page, as QtPdf reads it.
inline QString texte_du_pdf(const soutien::InstanceDemo& instance, const QString& chemin, const QString& jeton) {
    const auto r = instance.appeler(QStringLiteral("GET"), chemin, nullptr, jeton);
    if (r.statut != 200) return QString();
    QTemporaryFile f;
    if (!f.open()) return QString();
    f.write(r.corps);
    f.flush();
    QPdfDocument d;
    if (d.load(f.fileName()) != QPdfDocument::Error::None) return QString();
    QString t;
    for (int k = 0; k < d.pageCount(); ++k) t += d.getAllText(k).text() + QLatin1Char('\n');
    return t;
}

// The rows of a resource whose key holds that value.
inline std::vector<Json> ou(const std::vector<Json>& lignes, const char* cle, const QString& valeur) {
    std::vector<Json> r;
    for (const Json& l : lignes)
        if (texte(l, cle) == valeur) r.push_back(l);
    return r;
}

}  // namespace essai_bulletins
