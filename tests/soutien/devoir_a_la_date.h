// An evaluation posted to the instance as a teacher sets one: a homework (« devoir ») out of 20,
// coefficient 1, of a class, a subject and a term, dated `le`. Returns the id the instance gave,
// empty (and the test failed) when it refused.
#pragma once

#include "soutien/instance_demo.h"

#include "socle/json.h"
#include "socle/valeurs.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>

namespace soutien {

template <class Appeler>
QString poster_un_devoir(const Appeler& appeler, const QString& classe, const QString& matiere, const QString& periode,
                         const QDate& le, const char* titre) {
    const auto r = appeler("POST", QStringLiteral("/evaluations/"),
                           Json{{"classe", json::utf8(classe)},
                                {"matiere", json::utf8(matiere)},
                                {"periode", json::utf8(periode)},
                                {"titre", titre},
                                {"type_eval", "devoir"},
                                {"date", le.toString(Qt::ISODate).toStdString()},
                                {"bareme", "20"},
                                {"coefficient", "1"}});
    EXPECT_EQ(r.statut / 100, 2) << r.corps.toStdString();
    return valeurs::texte_ou_vide(r.json, "id");
}

}  // namespace soutien
