// CTest label: journal
// The log file: its place and modes, line format, levels, rotation and the masking of secrets.
#include "stockage/journal.h"

#include "socle/erreurs.h"
#include "soutien/soutien.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/stat.h>
#include <thread>

MIREVO_CATEGORIE(essai_synchro, "mirevo_bureau.synchro")
MIREVO_CATEGORIE(essai_http, "mirevo_bureau.api.client")
MIREVO_CATEGORIE(essai_client, "mirevo_bureau.client")
MIREVO_CATEGORIE(essai_cle, "mirevo_bureau.trousseau")
MIREVO_CATEGORIE(essai_http_flux, "mirevo_bureau.api.client.flux")
MIREVO_CATEGORIE(essai_trousseau, "mirevo_bureau.api.trousseau")
MIREVO_CATEGORIE(essai_clientele, "mirevo_bureau.api.clientele")
// Categories of other libraries, with Qt's default levels (everything enabled).
Q_LOGGING_CATEGORY(essai_bibliotheque, "bibliotheque.reseau")
Q_LOGGING_CATEGORY(essai_qt, "qt.essai.journal")

namespace {

class Journal : public ::testing::Test {
protected:
    void SetUp() override { chemin_ = journal::installer_le_journal(dossier_.chemin()); }

    QString contenu(const QString& fichier = QString()) const {
        QFile f(fichier.isEmpty() ? chemin_ : fichier);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QStringList lignes() const { return contenu().split(QLatin1Char('\n'), Qt::SkipEmptyParts); }

    soutien::DossierTemporaire dossier_;
    QString chemin_;
};

const QRegularExpression FORME(QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d),(\\d{3}) "
                                              "(DEBUG|INFO|WARNING|ERROR|CRITICAL) (\\S+) \\[([^\\]]+)\\] (.*)$"));

TEST_F(Journal, chaque_enregistrement_est_une_ligne_datee_avec_niveau_nom_et_fil) {
    const QDateTime avant = QDateTime::currentDateTime().addSecs(-1);
    qCInfo(essai_synchro).noquote() << QStringLiteral("Élèves reçus : 12");
    std::unique_ptr<QThread> nomme(QThread::create(
        [] { qCWarning(journal::mirevo_bureau).noquote() << QStringLiteral("Réponse lente du serveur"); }));
    nomme->setObjectName(QStringLiteral("mirevo-requete"));
    nomme->start();
    nomme->wait();
    std::thread([] {
        ::pthread_setname_np(::pthread_self(), "tuiles");
        qCWarning(journal::mirevo_bureau).noquote() << QStringLiteral("Tuile manquante");
    }).join();
    std::thread([] { qCWarning(journal::mirevo_bureau).noquote() << QStringLiteral("Sans nom"); }).join();
    journal::erreur(essai_synchro(), QStringLiteral("Synchronisation interrompue."));
    journal::critique(journal::mirevo_bureau(), QStringLiteral("Base écartée."));
    const QDateTime apres = QDateTime::currentDateTime().addSecs(1);

    const QStringList l = lignes();
    ASSERT_EQ(l.size(), 6) << contenu().toStdString();
    struct Attendu {
        const char* niveau;
        const char* nom;
        const char* fil;  // a regular expression
        const char* message;
    };
    const Attendu attendus[] = {
        {"INFO", "mirevo_bureau.synchro", "principal", "Élèves reçus : 12"},
        {"WARNING", "mirevo_bureau", "mirevo-requete", "Réponse lente du serveur"},
        {"WARNING", "mirevo_bureau", "tuiles", "Tuile manquante"},
        {"WARNING", "mirevo_bureau", "fil-\\d+", "Sans nom"},
        {"ERROR", "mirevo_bureau.synchro", "principal", "Synchronisation interrompue."},
        {"CRITICAL", "mirevo_bureau", "principal", "Base écartée."},
    };
    for (int i = 0; i < 6; ++i) {
        const QRegularExpressionMatch m = FORME.match(l[i]);
        ASSERT_TRUE(m.hasMatch()) << l[i].toStdString();
        const QDateTime quand = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_TRUE(quand >= avant.addMSecs(-avant.time().msec()) && quand <= apres) << l[i].toStdString();
        EXPECT_EQ(m.captured(3), QLatin1String(attendus[i].niveau)) << l[i].toStdString();
        EXPECT_EQ(m.captured(4), QLatin1String(attendus[i].nom)) << l[i].toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1$").arg(QLatin1String(attendus[i].fil)))
                        .match(m.captured(5))
                        .hasMatch())
            << l[i].toStdString();
        EXPECT_EQ(m.captured(6), QString::fromUtf8(attendus[i].message));
    }
}

TEST_F(Journal, une_erreur_ecrite_pendant_un_defaut_est_suivie_du_defaut_et_de_sa_pile) {
    try {
        throw ValeurRefusee(QStringLiteral("La note 25 dépasse le barème."));
    } catch (...) {
        journal::erreur(essai_synchro(), QStringLiteral("Import arrêté."));
    }
    qCInfo(essai_synchro).noquote() << QStringLiteral("Suite");
    const QStringList l = lignes();
    ASSERT_GE(l.size(), 5) << contenu().toStdString();
    const QRegularExpressionMatch m = FORME.match(l[0]);
    ASSERT_TRUE(m.hasMatch());
    EXPECT_EQ(m.captured(3), QStringLiteral("ERROR"));
    EXPECT_EQ(m.captured(6), QStringLiteral("Import arrêté."));
    EXPECT_EQ(l[1], QStringLiteral("ValeurRefusee : La note 25 dépasse le barème."));
    EXPECT_EQ(l[2], QStringLiteral("Pile (appel le plus récent en premier) :"));
    EXPECT_TRUE(l[3].startsWith(QStringLiteral("  #0 "))) << l[3].toStdString();
    // The stack lines end where the next record starts.
    EXPECT_TRUE(FORME.match(l.last()).hasMatch());
    EXPECT_TRUE(l.last().endsWith(QStringLiteral(" Suite")));
}

TEST_F(Journal, niveaux_l_application_a_info_http_et_trousseau_a_warning) {
    struct Cas {
        const QLoggingCategory& categorie;
        QtMsgType type;
        bool ecrit;
    };
    const Cas cas[] = {
        {journal::mirevo_bureau(), QtInfoMsg, true},
        {essai_synchro(), QtInfoMsg, true},
        {essai_synchro(), QtDebugMsg, false},
        {essai_http(), QtInfoMsg, false},
        {essai_http(), QtWarningMsg, true},
        {essai_http_flux(), QtInfoMsg, false},
        {essai_trousseau(), QtInfoMsg, false},
        {essai_trousseau(), QtWarningMsg, true},
        {essai_clientele(), QtInfoMsg, true},
        {essai_bibliotheque(), QtInfoMsg, false},
        {essai_client(), QtInfoMsg, false},
        {essai_client(), QtCriticalMsg, true},
        {essai_cle(), QtInfoMsg, false},
        {essai_bibliotheque(), QtWarningMsg, true},
        {essai_qt(), QtWarningMsg, false},
    };
    int rang = 0;
    for (const Cas& c : cas) {
        const QString marque = QStringLiteral("enregistrement-%1").arg(rang++);
        switch (c.type) {
        case QtDebugMsg: qCDebug(c.categorie).noquote() << marque; break;
        case QtInfoMsg: qCInfo(c.categorie).noquote() << marque; break;
        case QtCriticalMsg: qCCritical(c.categorie).noquote() << marque; break;
        default: qCWarning(c.categorie).noquote() << marque; break;
        }
    }
    const QString texte = contenu();
    rang = 0;
    for (const Cas& c : cas) {
        const QString marque = QStringLiteral(" enregistrement-%1\n").arg(rang++);
        EXPECT_EQ(texte.contains(marque), c.ecrit) << c.categorie.categoryName() << " " << c.type;
    }
}

TEST(JournalInstallation, dossier_0700_fichiers_0600_meme_s_ils_etaient_plus_ouverts) {
    soutien::DossierTemporaire dossier;
    dossier.ecrire(QStringLiteral("journal/mirevo-bureau.log"), "ancienne ligne\n");
    dossier.ecrire(QStringLiteral("journal/plantages.log"), "");
    ::chmod(QFile::encodeName(dossier.fichier(QStringLiteral("journal"))).constData(), 0755);
    ::chmod(QFile::encodeName(dossier.fichier(QStringLiteral("journal/mirevo-bureau.log"))).constData(), 0644);
    ::chmod(QFile::encodeName(dossier.fichier(QStringLiteral("journal/plantages.log"))).constData(), 0644);

    const QString chemin = journal::installer_le_journal(dossier.chemin());
    EXPECT_EQ(chemin, dossier.fichier(QStringLiteral("journal/mirevo-bureau.log")));
    EXPECT_EQ(journal::dossier_du_journal(dossier.chemin()), dossier.fichier(QStringLiteral("journal")));
    EXPECT_EQ(soutien::mode(dossier.fichier(QStringLiteral("journal"))), 0700);
    EXPECT_EQ(soutien::mode(chemin), 0600);
    EXPECT_EQ(soutien::mode(dossier.fichier(QStringLiteral("journal/plantages.log"))), 0600);
    qCWarning(journal::mirevo_bureau).noquote() << QStringLiteral("nouvelle ligne");
    const QByteArray lu = dossier.lire(QStringLiteral("journal/mirevo-bureau.log"));
    EXPECT_TRUE(lu.startsWith("ancienne ligne\n")) << lu.constData();
    EXPECT_TRUE(lu.endsWith(" nouvelle ligne\n")) << lu.constData();
}

TEST(JournalInstallation, cree_le_dossier_et_ses_parents_manquants) {
    soutien::DossierTemporaire racine;
    const QString donnees = racine.fichier(QStringLiteral("a/b/Mirevo Bureau"));
    const QString chemin = journal::installer_le_journal(donnees);
    EXPECT_TRUE(QFile::exists(chemin));
    EXPECT_TRUE(QFile::exists(donnees + QStringLiteral("/journal/plantages.log")));
    EXPECT_EQ(soutien::mode(donnees + QStringLiteral("/journal")), 0700);
    EXPECT_EQ(soutien::mode(chemin), 0600);
}

TEST(JournalInstallation, un_dossier_du_journal_impossible_est_une_erreur_du_systeme) {
    soutien::DossierTemporaire bloque;
    bloque.ecrire(QStringLiteral("journal"), "un fichier à la place du dossier");
    EXPECT_THROW(journal::installer_le_journal(bloque.chemin()), journal::JournalIndisponible);
}

// Size in bytes of the record of a message of `n` characters 'x' written by the main thread at
// INFO on "mirevo_bureau".
qint64 taille_d_un_enregistrement(int n) {
    soutien::DossierTemporaire mesure;
    const QString chemin = journal::installer_le_journal(mesure.chemin());
    qCInfo(journal::mirevo_bureau).noquote() << QString(n, QLatin1Char('x'));
    return QFileInfo(chemin).size();
}

TEST(JournalRotation, bascule_avant_la_ligne_qui_atteindrait_un_mio) {
    const qint64 enregistrement = taille_d_un_enregistrement(100);
    struct Cas {
        qint64 ecart;  // bytes left below the limit once the line is written
        bool bascule;
    };
    for (const Cas c : {Cas{1, false}, Cas{0, true}}) {
        soutien::DossierTemporaire dossier;
        const QByteArray ancien = QByteArray(journal::TAILLE_MAX - enregistrement - c.ecart - 1, 'a') + '\n';
        dossier.ecrire(QStringLiteral("journal/mirevo-bureau.log"), ancien);
        const QString chemin = journal::installer_le_journal(dossier.chemin());
        qCInfo(journal::mirevo_bureau).noquote() << QString(100, QLatin1Char('x'));
        if (c.bascule) {
            EXPECT_EQ(dossier.lire(QStringLiteral("journal/mirevo-bureau.log.1")), ancien);
            EXPECT_EQ(QFileInfo(chemin).size(), enregistrement);
            EXPECT_EQ(soutien::mode(chemin), 0600);
        } else {
            EXPECT_FALSE(dossier.existe(QStringLiteral("journal/mirevo-bureau.log.1")));
            EXPECT_EQ(QFileInfo(chemin).size(), journal::TAILLE_MAX - 1);
        }
    }
}

TEST(JournalRotation, trois_copies_la_plus_ancienne_disparait) {
    soutien::DossierTemporaire dossier;
    const QString chemin = journal::installer_le_journal(dossier.chemin());
    // Each record fills more than half of the limit, so each one after the first rolls over.
    const QString remplissage(600 * 1024, QLatin1Char('x'));
    for (int lot = 1; lot <= 6; ++lot) {
        qCInfo(journal::mirevo_bureau).noquote() << QStringLiteral("lot-%1 ").arg(lot) + remplissage;
    }
    auto lot_de = [&](const QString& nom) {
        const QByteArray lu = dossier.lire(QStringLiteral("journal/") + nom);
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral(" lot-(\\d) ")).match(QString::fromLatin1(lu.left(200)));
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    EXPECT_EQ(lot_de(QStringLiteral("mirevo-bureau.log")), 6);
    EXPECT_EQ(lot_de(QStringLiteral("mirevo-bureau.log.1")), 5);
    EXPECT_EQ(lot_de(QStringLiteral("mirevo-bureau.log.2")), 4);
    EXPECT_EQ(lot_de(QStringLiteral("mirevo-bureau.log.3")), 3);
    EXPECT_FALSE(dossier.existe(QStringLiteral("journal/mirevo-bureau.log.4")));
    const QStringList fichiers = QDir(dossier.fichier(QStringLiteral("journal"))).entryList(QDir::Files);
    EXPECT_EQ(fichiers.size(), 5) << fichiers.join(QLatin1Char(' ')).toStdString();  // with plantages.log
    for (const QString& nom : {QStringLiteral("mirevo-bureau.log"), QStringLiteral("mirevo-bureau.log.1")}) {
        EXPECT_LT(QFileInfo(dossier.fichier(QStringLiteral("journal/") + nom)).size(), journal::TAILLE_MAX);
        EXPECT_EQ(soutien::mode(dossier.fichier(QStringLiteral("journal/") + nom)), 0600);
    }
    EXPECT_EQ(soutien::mode(chemin), 0600);
}

TEST_F(Journal, aucun_secret_ecrit_ni_en_tete_ni_jeton_ni_mot_de_passe) {
    const QString jeton = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiI0MiJ9.c2lnbmF0dXJlLWpldG9u");
    const QString rafraichissement = QStringLiteral("rf-8c1d2e3f4a5b6c7d");
    const QString mot_de_passe = QStringLiteral("Ma1tresse!Ecole");
    const QString code = QStringLiteral("AbCdEf0123456789");
    qCInfo(journal::mirevo_bureau).noquote()
        << QStringLiteral("POST https://ecole.exemple/api/v1/jetons/ Authorization: Bearer %1").arg(jeton);
    qCWarning(essai_synchro).noquote()
        << QStringLiteral("En-têtes : {\"Authorization\": \"Bearer %1\", \"Accept\": \"application/json\"}").arg(jeton);
    qCWarning(essai_synchro).noquote()
        << QStringLiteral("Corps : {\"refresh\": \"%1\", \"password\": \"%2\"}").arg(rafraichissement, mot_de_passe);
    qCWarning(essai_synchro).noquote()
        << QStringLiteral("Retour : http://127.0.0.1:5123/rappel?code=%1&state=s42").arg(code);
    qCWarning(essai_synchro).noquote() << QStringLiteral("Réponse : access_token=%1&token_type=bearer").arg(jeton);
    qCWarning(essai_synchro).noquote() << QStringLiteral("Jeton refusé : bearer %1").arg(jeton);
    qCWarning(essai_synchro).noquote() << QStringLiteral("mot_de_passe=%1 identifiant=prof@ecole").arg(mot_de_passe);

    const QString texte = contenu();
    ASSERT_EQ(lignes().size(), 7) << texte.toStdString();
    for (const QString& secret : {jeton, rafraichissement, mot_de_passe, code}) {
        EXPECT_FALSE(texte.contains(secret)) << secret.toStdString() << "\n" << texte.toStdString();
    }
    EXPECT_FALSE(texte.contains(QStringLiteral("eyJ")));
    // What is not secret stays readable.
    for (const char* clair :
         {"POST https://ecole.exemple/api/v1/jetons/ Authorization: [masqué]", "\"Accept\": \"application/json\"",
          "state=s42", "identifiant=prof@ecole", "\"refresh\": [masqué]"}) {
        EXPECT_TRUE(texte.contains(QString::fromUtf8(clair))) << clair << "\n" << texte.toStdString();
    }
}

}  // namespace
