// CTest label: rien_en_vol
// One subject of a class has one teacher, the master of a class assigned without a subject holding
// every subject: beside him, neither a second master nor another teacher's subject; where another
// teacher holds a subject, no master of every subject. Each refused at the subject, by a sentence
// naming who holds it, and nothing written.
#include "soutien/ecole_un_maitre.h"

#include "socle/valeurs.h"

#include <gtest/gtest.h>

using soutien::EcoleUnMaitre;
using soutien::InstanceDemo;

namespace {

Json j(const QString& t) { return json::utf8(t); }

TEST(UnMaitreDeToutesLesMatieres, UneMatiereDejaTenueEstRefuseeEnNommantQuiLaTient) {
    InstanceDemo instance;
    const EcoleUnMaitre& u = soutien::creer_ecole_un_maitre(instance);
    const QString jeton = instance.jeton();
    struct Cas {
        const char* quoi;
        QString enseignant, classe, matiere;  // matiere empty: none (a master of every subject)
        const char* tenant;                   // the one who holds it, named first by the sentence
    };
    const std::vector<Cas> cas = {
        {"un second maître", u.second, u.classe, {}, EcoleUnMaitre::NOM_MAITRE},
        {"une matière à côté du maître", u.second, u.classe, u.ecole->mathematiques, EcoleUnMaitre::NOM_MAITRE},
        {"un maître où une matière est tenue", u.maitre, u.classe_seconde, {}, EcoleUnMaitre::NOM_SECOND},
        {"la même matière", u.maitre, u.classe_seconde, u.ecole->mathematiques, EcoleUnMaitre::NOM_SECOND},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.quoi);
        const auto avant = instance.lignes(QStringLiteral("affectations-enseignant"));
        Json corps{{"enseignant", j(c.enseignant)}, {"classe", j(c.classe)}, {"annee_scolaire", j(u.ecole->annee)}};
        if (!c.matiere.isEmpty()) corps["matiere"] = j(c.matiere);
        const auto r = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/affectations-enseignant/"),
                                        corps, jeton);
        ASSERT_EQ(r.statut, 400) << r.corps.toStdString();
        const Json& champ = valeurs::champ(valeurs::champ(r.json, "champs"), "matiere");
        ASSERT_TRUE(champ.is_array() && !champ.empty() && champ.front().is_string()) << r.corps.toStdString();
        const QString phrase = json::qstring(champ.front().get<std::string>());
        EXPECT_TRUE(phrase.startsWith(QString::fromUtf8(c.tenant))) << phrase.toStdString();
        EXPECT_TRUE(phrase.endsWith(QLatin1Char('.'))) << phrase.toStdString();
        EXPECT_EQ(json::qstring(valeurs::champ(r.json, "detail").get<std::string>()), phrase);
        EXPECT_EQ(instance.lignes(QStringLiteral("affectations-enseignant")).size(), avant.size());
    }
    // The master given a subject of his own class is still one teacher: accepted.
    const auto sienne = instance.appeler(QStringLiteral("POST"), QStringLiteral("/ressources/affectations-enseignant/"),
                                         Json{{"enseignant", j(u.maitre)},
                                              {"classe", j(u.classe)},
                                              {"matiere", j(u.ecole->mathematiques)},
                                              {"annee_scolaire", j(u.ecole->annee)}},
                                         jeton);
    EXPECT_EQ(sienne.statut, 201) << sienne.corps.toStdString();
}

}  // namespace
