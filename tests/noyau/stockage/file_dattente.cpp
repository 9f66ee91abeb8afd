// CTest label: stockage
// The write queue and its refusals: replay order, replacement by identifier within one account,
// counts, refusals, erasing and moving an account.
#include "soutien/soutien.h"
#include "soutien/stockage.h"
#include "stockage/attente.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using attente::FileDattente;
using soutien::DossierTemporaire;
using soutien::HorlogeFactice;

namespace {

const QString A = QStringLiteral("https://ecole.example|awa");
const QString B = QStringLiteral("https://autre.example|awa");

QString empiler(FileDattente& f, const QString& id, const QString& objet = {}, bool creation = false,
                const Json& corps = Json::object()) {
    return f.empiler(QStringLiteral("Geste ") + id, QStringLiteral("POST"), QStringLiteral("/ressources/x/"), corps, id,
                     QStringLiteral("eleves"), objet, creation);
}

QStringList ids(const std::vector<attente::Operation>& ops) {
    QStringList r;
    for (const auto& o : ops) r << o.identifiant;
    return r;
}

QString rangs(const DossierTemporaire& d) {
    return soutien::valeur_brute(d.fichier(attente::NOM_FICHIER),
                                 "SELECT group_concat(id || '=' || rang, ' ') FROM (SELECT id, rang FROM attente "
                                 "ORDER BY rang, id)");
}

}  // namespace

TEST(FileDattente, RangsDansLOrdreDesGestesToutesComptesConfondus) {
    DossierTemporaire d;
    HorlogeFactice h;
    FileDattente a(d.chemin(), A, h);
    FileDattente b(d.chemin(), B, h);
    empiler(a, QStringLiteral("a1"));
    h.avancer(1000);
    empiler(b, QStringLiteral("b1"));
    EXPECT_EQ(rangs(d), QStringLiteral("a1=1 b1=2"));
    a.depiler(QStringLiteral("a1"));
    b.depiler(QStringLiteral("b1"));
    empiler(a, QStringLiteral("a2"));
    EXPECT_EQ(rangs(d), QStringLiteral("a2=1"));
}

TEST(FileDattente, UnIdentifiantStableRemplaceEtGardeSaPlace) {
    DossierTemporaire d;
    HorlogeFactice h;
    FileDattente f(d.chemin(), A, h);
    empiler(f, QStringLiteral("creation:e1"), QStringLiteral("e1"), true, Json{{"nom", "Traore"}});
    h.avancer(60000);
    empiler(f, QStringLiteral("inscription:e1"), QStringLiteral("e1"));
    f.noter_echec(QStringLiteral("creation:e1"), QStringLiteral("Délai dépassé"));
    h.avancer(60000);
    empiler(f, QStringLiteral("creation:e1"), QStringLiteral("e1"), true, Json{{"nom", "Traoré"}});

    const auto ops = f.file();
    ASSERT_EQ(ids(ops), QStringList({QStringLiteral("creation:e1"), QStringLiteral("inscription:e1")}));
    EXPECT_EQ(ops[0].corps, Json({{"nom", "Traoré"}}));
    EXPECT_DOUBLE_EQ(ops[0].cree_le, h.epoque_s());  // the latest, yet still first
    EXPECT_EQ(ops[0].tentatives, 0);
    EXPECT_TRUE(ops[0].dernier_echec.isEmpty());
    EXPECT_TRUE(ops[0].creation);
    EXPECT_EQ(f.nombre(), 2);
    // The body keeps its accented letters as they are.
    EXPECT_EQ(soutien::valeur_brute(f.chemin(), "SELECT corps FROM attente WHERE id = 'creation:e1'"),
              QStringLiteral("{\"nom\":\"Traoré\"}"));
}

TEST(FileDattente, SansIdentifiantChaqueGesteResteUneLigne) {
    DossierTemporaire d;
    FileDattente f(d.chemin(), A);
    const QString premier =
        f.empiler(QStringLiteral("X"), QStringLiteral("POST"), QStringLiteral("/x/"), Json::object());
    const QString second =
        f.empiler(QStringLiteral("X"), QStringLiteral("POST"), QStringLiteral("/x/"), Json::object());
    EXPECT_NE(premier, second);
    const QRegularExpression uuid(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(uuid.match(premier).hasMatch()) << premier.toStdString();
    EXPECT_TRUE(uuid.match(second).hasMatch());
    EXPECT_EQ(f.nombre(), 2);
}

// Two accounts of one workstation queue the same stable identifier: each keeps its own write,
// and no operation of one account reaches the other's rows.
TEST(FileDattente, LesComptesNeSeTouchentJamais) {
    DossierTemporaire d;
    HorlogeFactice h;
    FileDattente a(d.chemin(), A, h);
    FileDattente b(d.chemin(), B, h);
    empiler(a, QStringLiteral("modif:e1"), QStringLiteral("e1"), false, Json{{"de", "A"}});
    empiler(b, QStringLiteral("modif:e1"), QStringLiteral("e1"), false, Json{{"de", "B"}});
    empiler(b, QStringLiteral("creation:e2"), QStringLiteral("e2"), true);

    ASSERT_EQ(a.file().size(), 1u);
    EXPECT_EQ(a.file()[0].corps, Json({{"de", "A"}}));
    EXPECT_EQ(a.operation(QStringLiteral("modif:e1"))->corps, Json({{"de", "A"}}));
    EXPECT_EQ(b.operation(QStringLiteral("modif:e1"))->corps, Json({{"de", "B"}}));
    EXPECT_FALSE(a.operation(QStringLiteral("creation:e2")));
    EXPECT_FALSE(a.creation_en_attente(QStringLiteral("e2")));
    EXPECT_EQ(a.objets_en_attente(), QSet<QString>({QStringLiteral("e1")}));
    EXPECT_EQ(a.nombre(), 1);

    // The operations that reach a row by its identifier stay within their account.
    a.noter_echec(QStringLiteral("modif:e1"), QStringLiteral("panne"));
    EXPECT_EQ(b.operation(QStringLiteral("modif:e1"))->tentatives, 0);
    a.noter_rejet(*a.operation(QStringLiteral("modif:e1")), QStringLiteral("Refusé"));
    EXPECT_TRUE(b.operation(QStringLiteral("modif:e1")));
    EXPECT_TRUE(b.rejets().empty());
    b.depiler(QStringLiteral("creation:e2"));
    EXPECT_EQ(b.nombre(), 1);
    EXPECT_EQ(a.retirer_objet(QStringLiteral("e1")), 0);
    EXPECT_EQ(b.nombre(), 1);
    a.oublier_rejets();
    EXPECT_TRUE(a.rejets().empty());
    b.noter_rejet(*b.operation(QStringLiteral("modif:e1")), QStringLiteral("Non"));
    a.vider();
    EXPECT_EQ(b.rejets().size(), 1u);
}

TEST(FileDattente, CreationsEtObjetsEnAttente) {
    DossierTemporaire d;
    FileDattente f(d.chemin(), A);
    empiler(f, QStringLiteral("c1"), QStringLiteral("e1"), true);
    empiler(f, QStringLiteral("c2"), QStringLiteral("e1"), true);
    empiler(f, QStringLiteral("m1"), QStringLiteral("e1"));
    empiler(f, QStringLiteral("m2"), QStringLiteral("e2"));
    f.empiler(QStringLiteral("Sans objet"), QStringLiteral("POST"), QStringLiteral("/x/"), Json::object());

    EXPECT_EQ(f.creation_en_attente(QStringLiteral("e1"))->identifiant, QStringLiteral("c1"));
    EXPECT_FALSE(f.creation_en_attente(QStringLiteral("e2")));
    EXPECT_FALSE(f.creation_en_attente(QString()));
    EXPECT_EQ(f.objets_en_attente(), QSet<QString>({QStringLiteral("e1"), QStringLiteral("e2")}));
    EXPECT_EQ(f.retirer_objet(QString()), 0);  // would otherwise take the operation without object
    EXPECT_EQ(f.nombre(), 5);
    EXPECT_EQ(f.retirer_objet(QStringLiteral("e1")), 3);
    EXPECT_EQ(f.retirer_objet(QStringLiteral("e1")), 0);
    EXPECT_EQ(f.nombre(), 2);
}

TEST(FileDattente, EchecsEtEpuisement) {
    DossierTemporaire d;
    FileDattente f(d.chemin(), A);
    empiler(f, QStringLiteral("o1"));
    empiler(f, QStringLiteral("o2"));
    for (int i = 1; i <= 5; ++i) {
        f.noter_echec(QStringLiteral("o1"), QStringLiteral("échec ") + QString::number(i));
        const auto op = f.operation(QStringLiteral("o1"));
        EXPECT_EQ(op->tentatives, i);
        EXPECT_EQ(op->epuisee(), i >= attente::MAX_TENTATIVES);
    }
    EXPECT_EQ(f.operation(QStringLiteral("o1"))->dernier_echec, QStringLiteral("échec 5"));
    EXPECT_EQ(ids(f.file()), QStringList({QStringLiteral("o1"), QStringLiteral("o2")}));

    attente::Operation futur;
    HorlogeFactice h;
    futur.cree_le = h.epoque_s() + 600;
    EXPECT_EQ(futur.age_minutes(h), 0.0);
    futur.cree_le = h.epoque_s() - 90;
    EXPECT_DOUBLE_EQ(futur.age_minutes(h), 1.5);
}

TEST(FileDattente, UnRefusQuitteLaFilePourLesRejets) {
    DossierTemporaire d;
    HorlogeFactice h;
    FileDattente f(d.chemin(), A, h);
    empiler(f, QStringLiteral("o1"), QStringLiteral("e1"));
    const auto op = *f.operation(QStringLiteral("o1"));
    f.noter_rejet(op, QStringLiteral("Mois déjà clôturé"));
    EXPECT_EQ(f.nombre(), 0);
    auto rejets = f.rejets();
    ASSERT_EQ(rejets.size(), 1u);
    EXPECT_EQ(rejets[0].identifiant, QStringLiteral("o1"));
    EXPECT_EQ(rejets[0].libelle, QStringLiteral("Geste o1"));
    EXPECT_EQ(rejets[0].raison, QStringLiteral("Mois déjà clôturé"));
    EXPECT_EQ(rejets[0].ressource, QStringLiteral("eleves"));
    EXPECT_EQ(rejets[0].objet, QStringLiteral("e1"));

    // Recorded again (the operation is no longer queued): one row, new time and reason, first
    // resource and object.
    h.avancer(5000);
    attente::Operation autre = op;
    autre.libelle = QStringLiteral("Nouveau libellé");
    autre.ressource = QStringLiteral("classes");
    autre.objet = QStringLiteral("c9");
    f.noter_rejet(autre, QStringLiteral("Toujours non"));
    empiler(f, QStringLiteral("o2"));
    h.avancer(5000);
    f.noter_rejet(*f.operation(QStringLiteral("o2")), QStringLiteral("Non plus"));
    rejets = f.rejets();
    ASSERT_EQ(rejets.size(), 2u);
    EXPECT_EQ(rejets[0].identifiant, QStringLiteral("o2"));  // newest first
    EXPECT_EQ(rejets[1].raison, QStringLiteral("Toujours non"));
    EXPECT_EQ(rejets[1].libelle, QStringLiteral("Nouveau libellé"));
    EXPECT_DOUBLE_EQ(rejets[1].le, h.epoque_s() - 5);
    EXPECT_EQ(rejets[1].ressource, QStringLiteral("eleves"));
    EXPECT_EQ(rejets[1].objet, QStringLiteral("e1"));
}

TEST(FileDattente, UnRefusQuiNePeutEtreNoteLaisseLOperationEnAttente) {
    DossierTemporaire d;
    FileDattente f(d.chemin(), A);
    empiler(f, QStringLiteral("o1"));
    // A refusal table that refuses every row: the recording fails after the removal.
    f.connexion().executer(
        "CREATE TRIGGER refuser BEFORE INSERT ON rejets BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    EXPECT_THROW(f.noter_rejet(*f.operation(QStringLiteral("o1")), QStringLiteral("Non")), base::ErreurBase);
    EXPECT_EQ(f.nombre(), 1);
    EXPECT_TRUE(f.rejets().empty());
    EXPECT_FALSE(f.connexion().en_transaction());  // still usable
    empiler(f, QStringLiteral("o2"));
    EXPECT_EQ(f.nombre(), 2);
}

TEST(FileDattente, ViderNEffaceQueLeCompte) {
    DossierTemporaire d;
    FileDattente a(d.chemin(), A);
    FileDattente b(d.chemin(), B);
    empiler(a, QStringLiteral("a1"));
    empiler(b, QStringLiteral("b1"));
    empiler(b, QStringLiteral("b2"));
    a.noter_rejet(*a.operation(QStringLiteral("a1")), QStringLiteral("non"));
    b.noter_rejet(*b.operation(QStringLiteral("b2")), QStringLiteral("non"));
    empiler(a, QStringLiteral("a2"));
    a.vider();
    EXPECT_EQ(a.nombre(), 0);
    EXPECT_TRUE(a.rejets().empty());
    EXPECT_EQ(b.nombre(), 1);
    EXPECT_EQ(b.rejets().size(), 1u);
    // The log was folded back into the base.
    EXPECT_EQ(QFileInfo(a.chemin() + QStringLiteral("-wal")).size(), 0);
}

TEST(FileDattente, LAncienneCleRejointLaNouvelle) {
    DossierTemporaire d;
    HorlogeFactice h;
    const QString ancien = QStringLiteral("awa");
    FileDattente vieux(d.chemin(), ancien, h);
    FileDattente neuf(d.chemin(), A, h);
    empiler(vieux, QStringLiteral("paie:2025-10"), {}, false, Json{{"version", "ancienne, plus récente"}});
    empiler(neuf, QStringLiteral("deja"));
    h.avancer(-60000);
    empiler(neuf, QStringLiteral("paie:2025-10"), {}, false, Json{{"version", "nouvelle, plus vieille"}});
    h.avancer(60000);
    empiler(vieux, QStringLiteral("o1"));
    vieux.noter_rejet(*vieux.operation(QStringLiteral("o1")), QStringLiteral("non"));

    neuf.migrer_compte(QString());
    neuf.migrer_compte(A);
    EXPECT_EQ(vieux.nombre(), 1);

    neuf.migrer_compte(ancien);
    EXPECT_EQ(vieux.nombre(), 0);
    EXPECT_TRUE(vieux.rejets().empty());
    const auto ops = neuf.file();
    // The later version of the shared identifier wins and keeps the earlier rank.
    ASSERT_EQ(ids(ops), QStringList({QStringLiteral("paie:2025-10"), QStringLiteral("deja")}));
    EXPECT_EQ(ops[0].corps, Json({{"version", "ancienne, plus récente"}}));
    EXPECT_EQ(neuf.rejets().size(), 1u);

    neuf.migrer_compte(ancien);  // a second time: nothing left to move
    EXPECT_EQ(neuf.nombre(), 2);
}
