// CTest label: verrou
#include "soutien/soutien.h"
#include "stockage/verrou.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// A Linux workstation in a folder: proc/self/mountinfo, sys/class/block/ and dev/, plus a real
// folder `lieux` whose paths stand for the mount points and the home folder.
class Poste {
public:
    Poste() : lieux_(QFileInfo(lieux_tmp_.chemin()).canonicalFilePath()) {}

    const QString& racine() const { return racine_.chemin(); }
    // A real path under the places folder, created.
    QString lieu(const QString& relatif) const {
        const QString chemin = lieux_ + QLatin1Char('/') + relatif;
        QDir().mkpath(chemin);
        return chemin;
    }
    // One mountinfo line; `point` is the text written in the table.
    void monter(const QString& point, const QString& type, const QString& source) {
        table_ += QStringLiteral("%1 1 0:%1 / %2 rw,relatime shared:1 - %3 %4 rw\n")
                      .arg(QString::number(++numero_), point, type, source);
        racine_.ecrire(QStringLiteral("proc/self/mountinfo"), table_.toUtf8());
    }
    // A block device with its device-mapper identity (empty: none) and its slaves.
    void bloc(const QString& nom, const QString& uuid = {}, const QStringList& esclaves = {}) const {
        const QString dossier = racine() + QStringLiteral("/sys/class/block/") + nom;
        QDir().mkpath(dossier);
        if (!uuid.isEmpty())
            racine_.ecrire(QStringLiteral("sys/class/block/") + nom + QStringLiteral("/dm/uuid"),
                           (uuid + QLatin1Char('\n')).toUtf8());
        if (!esclaves.isEmpty()) {
            QDir().mkpath(dossier + QStringLiteral("/slaves"));
            for (const QString& e : esclaves) {
                QFile::link(QStringLiteral("../../") + e, dossier + QStringLiteral("/slaves/") + e);
            }
        }
    }
    // A device node name under dev/ pointing (relatively) at another, as /dev/mapper links do.
    void lien_dev(const QString& nom, const QString& cible) const {
        const QString chemin = racine() + QStringLiteral("/dev/") + nom;
        QDir().mkpath(QFileInfo(chemin).absolutePath());
        QFile::link(cible, chemin);
    }
    std::optional<bool> chiffre(const QString& chemin) const { return verrou::linux_chiffre(chemin, racine()); }

    // LUKS, a logical volume over it, and a plain partition.
    void disques_usuels() const {
        bloc(QStringLiteral("sda"));
        bloc(QStringLiteral("sda2"));
        bloc(QStringLiteral("sda3"));
        bloc(QStringLiteral("dm-0"), QStringLiteral("CRYPT-LUKS2-6f1c0e7d9a2b4c3d8e5f-sda3_crypt"),
             {QStringLiteral("sda3")});
        bloc(QStringLiteral("dm-1"), QStringLiteral("LVM-Xy12ab34cd56ef78gh90ij12kl34mn56op78qr90st12uv34wx"),
             {QStringLiteral("dm-0")});
        lien_dev(QStringLiteral("mapper/vg-home"), QStringLiteral("../dm-1"));
        lien_dev(QStringLiteral("mapper/sda3_crypt"), QStringLiteral("../dm-0"));
    }

private:
    soutien::DossierTemporaire racine_;
    soutien::DossierTemporaire lieux_tmp_;
    QString lieux_;
    QString table_;
    int numero_ = 20;
};

}  // namespace

// Home on a logical volume over LUKS: encrypted through the slave; a plain root does not decide,
// the longer mount point does; a symbolic link to the home folder is followed.
TEST(VerrouChiffrement, MaisonSurUnVolumeChiffre) {
    Poste p;
    p.disques_usuels();
    const QString home = p.lieu(QStringLiteral("home"));
    p.monter(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda2"));
    p.monter(home, QStringLiteral("ext4"), QStringLiteral("/dev/mapper/vg-home"));
    const QString maison = p.lieu(QStringLiteral("home/amina"));
    EXPECT_EQ(p.chiffre(maison), true);
    EXPECT_EQ(p.chiffre(home), true);
    EXPECT_EQ(p.chiffre(maison + QStringLiteral("/pas/encore/cree")), true);
    QFile::link(maison, p.lieu(QStringLiteral("raccourcis")) + QStringLiteral("/maison"));
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("raccourcis")) + QStringLiteral("/maison")), true);
    // A sibling whose name merely begins like the mount point is under "/" only.
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("homework"))), false);

    const verrou::Sonde sonde{verrou::Systeme::Linux, p.racine(), {}};
    EXPECT_EQ(verrou::chiffrement_du_disque(maison, sonde), true);
}

// Home on a plain partition, under an encrypted root: the home's own mount decides.
TEST(VerrouChiffrement, MaisonSurUnDisqueOrdinaire) {
    Poste p;
    p.disques_usuels();
    const QString home = p.lieu(QStringLiteral("home"));
    p.monter(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/mapper/sda3_crypt"));
    p.monter(home + QLatin1Char('/'), QStringLiteral("ext4"), QStringLiteral("/dev/sda2"));
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("home/amina"))), false);
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("ailleurs"))), true);
}

// Home on an overlay or in memory, a device missing from /sys, no mount table: cannot be told.
TEST(VerrouChiffrement, OverlayMemoireEtInconnus) {
    Poste p;
    p.disques_usuels();
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("home/amina"))), std::nullopt);  // no mount table yet
    p.monter(QStringLiteral("/"), QStringLiteral("overlay"), QStringLiteral("overlay"));
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("home/amina"))), std::nullopt);
    p.monter(p.lieu(QStringLiteral("tmp")), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"));
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("tmp/x"))), std::nullopt);
    p.monter(p.lieu(QStringLiteral("nvme")), QStringLiteral("ext4"), QStringLiteral("/dev/nvme0n1p9"));
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("nvme"))), std::nullopt);
    // Lines that are not mount lines are skipped.
    p.monter(QStringLiteral("incomplete"), QString(), QString());
    EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("home/amina"))), std::nullopt);
}

// Stacked mounts: the later line decides. Mount points with escaped spaces are read as paths.
TEST(VerrouChiffrement, MontagesEmpilesEtEspaces) {
    Poste p;
    p.disques_usuels();
    const QString home = p.lieu(QStringLiteral("home"));
    p.monter(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/sda2"));
    p.monter(home, QStringLiteral("ext4"), QStringLiteral("/dev/sda2"));
    p.monter(home, QStringLiteral("ext4"), QStringLiteral("/dev/mapper/vg-home"));
    EXPECT_EQ(p.chiffre(home), true);
    p.monter(home, QStringLiteral("ext4"), QStringLiteral("/dev/sda2"));
    EXPECT_EQ(p.chiffre(home), false);

    const QString espace = p.lieu(QStringLiteral("mes données"));
    QString ecrit = espace;
    ecrit.replace(QLatin1Char(' '), QStringLiteral("\\040"));
    p.monter(ecrit, QStringLiteral("ext4"), QStringLiteral("/dev/mapper/vg-home"));
    EXPECT_EQ(p.chiffre(espace + QStringLiteral("/élèves")), true);
}

// Nine levels are examined below the mounted device, no more.
TEST(VerrouChiffrement, ProfondeurDeLaChaine) {
    for (const int profondeur : {8, 9}) {
        Poste p;
        for (int i = 0; i < profondeur; ++i) {
            p.bloc(QStringLiteral("dm-%1").arg(i), QStringLiteral("LVM-%1").arg(i),
                   {QStringLiteral("dm-%1").arg(i + 1)});
        }
        p.bloc(QStringLiteral("dm-%1").arg(profondeur), QStringLiteral("CRYPT-LUKS2-fin"), {});
        p.lien_dev(QStringLiteral("mapper/profond"), QStringLiteral("../dm-0"));
        p.monter(QStringLiteral("/"), QStringLiteral("ext4"), QStringLiteral("/dev/mapper/profond"));
        EXPECT_EQ(p.chiffre(p.lieu(QStringLiteral("x"))), profondeur == 8) << profondeur;
    }
}

// macOS and Windows answer through the same interface, from what their system program prints.
TEST(VerrouChiffrement, MacOsEtWindowsParLeurProgramme) {
    std::vector<QStringList> appels;
    std::optional<QString> reponse;
    const verrou::Commande executer = [&](const QStringList& a) {
        appels.push_back(a);
        return reponse;
    };
    const verrou::Sonde mac{verrou::Systeme::MacOS, {}, executer};
    reponse = QStringLiteral("FileVault is On.\n");
    EXPECT_EQ(verrou::chiffrement_du_disque({}, mac), true);
    ASSERT_EQ(appels.size(), 1u);
    EXPECT_EQ(appels[0], (QStringList{QStringLiteral("fdesetup"), QStringLiteral("status")}));
    reponse = QStringLiteral("FileVault is Off.\n");
    EXPECT_EQ(verrou::chiffrement_du_disque({}, mac), false);
    reponse = std::nullopt;
    EXPECT_EQ(verrou::chiffrement_du_disque({}, mac), std::nullopt);

    appels.clear();
    const verrou::Sonde windows{verrou::Systeme::Windows, {}, executer};
    const std::vector<std::pair<std::optional<QString>, std::optional<bool>>> cas = {
        {QStringLiteral("1\r\n"), true}, {QStringLiteral("2\r\n"), false},   {QStringLiteral("0"), false},
        {QStringLiteral("5"), false},    {QStringLiteral(""), std::nullopt}, {QStringLiteral("oui"), std::nullopt},
        {std::nullopt, std::nullopt}};
    for (const auto& [sortie, attendu] : cas) {
        reponse = sortie;
        EXPECT_EQ(verrou::chiffrement_du_disque(QStringLiteral("d:/Users/amina"), windows), attendu);
    }
    ASSERT_EQ(appels.size(), cas.size());
    EXPECT_EQ(appels[0].first(), QStringLiteral("powershell.exe"));
    EXPECT_TRUE(appels[0].last().contains(QLatin1String("NameSpace('D:')")));
    EXPECT_TRUE(appels[0].last().contains(QLatin1String("System.Volume.BitLockerProtection")));
    // A share or a path without a drive: nothing is run.
    EXPECT_EQ(verrou::chiffrement_du_disque(QStringLiteral("//serveur/partage"), windows), std::nullopt);
    EXPECT_EQ(verrou::chiffrement_du_disque(QStringLiteral("C';calc;'/x"), windows), std::nullopt);
    EXPECT_EQ(appels.size(), cas.size());

    // Where the facility is absent (here, on this Linux machine), they cannot tell.
    EXPECT_EQ(verrou::chiffrement_du_disque({}, verrou::Sonde{verrou::Systeme::MacOS, {}, {}}), std::nullopt);
    EXPECT_EQ(verrou::chiffrement_du_disque(QStringLiteral("C:/"), verrou::Sonde{verrou::Systeme::Windows, {}, {}}),
              std::nullopt);
    EXPECT_EQ(verrou::chiffrement_du_disque({}, verrou::Sonde{verrou::Systeme::Autre, {}, executer}), std::nullopt);
}

TEST(VerrouChiffrement, CommandeBornee) {
    EXPECT_EQ(
        verrou::commande({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("printf 'FileVault is On.'")}),
        QStringLiteral("FileVault is On."));
    EXPECT_EQ(verrou::commande({QStringLiteral("sh"), QStringLiteral("-c"), QStringLiteral("echo x; exit 3")}),
              std::nullopt);
    EXPECT_EQ(verrou::commande({QStringLiteral("programme-qui-n-existe-pas")}), std::nullopt);
    EXPECT_EQ(verrou::commande({}), std::nullopt);
    // Beyond its delay the program is stopped and gives nothing (a short delay stands for 4 s).
    EXPECT_EQ(verrou::commande({QStringLiteral("sleep"), QStringLiteral("30")}, 150), std::nullopt);
}

TEST(VerrouChiffrement, LigneDAvis) {
    int appels = 0;
    const verrou::Sonde mac{verrou::Systeme::MacOS, {}, [&](const QStringList&) {
                                ++appels;
                                return std::optional<QString>(QStringLiteral("FileVault is On."));
                            }};
    const QString oui = QStringLiteral(
        "Disque chiffré par le système (FileVault) : les données gardées pour le hors-ligne sont protégées si le poste "
        "est emporté.");
    const QString non = QStringLiteral(
        "Le disque de ce poste n'est pas chiffré. Activez FileVault : le code de déverrouillage arrête qui s'assoit "
        "devant le poste, pas qui emporte le disque.");
    const QString inconnu = QStringLiteral(
        "Chiffrement du disque non vérifiable d'ici. Il est recommandé (FileVault) : c'est lui qui protège les données "
        "gardées pour le hors-ligne si le poste est emporté.");
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(true, true, mac), oui);
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(false, true, mac), non);
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(std::nullopt, false, mac), inconnu);
    EXPECT_EQ(appels, 0);
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(std::nullopt, true, mac), oui);
    EXPECT_EQ(appels, 1);

    const verrou::Sonde windows{verrou::Systeme::Windows, {}, {}};
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(false, false, windows),
              QString(non).replace(QLatin1String("FileVault"), QLatin1String("BitLocker")));
    const verrou::Sonde linux_{verrou::Systeme::Linux, {}, {}};
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(std::nullopt, false, linux_),
              QString(inconnu).replace(QLatin1String("FileVault"), QLatin1String("LUKS")));
    EXPECT_EQ(verrou::avis_chiffrement_du_disque(true, false, linux_),
              QString(oui).replace(QLatin1String("FileVault"), QLatin1String("LUKS")));
}
