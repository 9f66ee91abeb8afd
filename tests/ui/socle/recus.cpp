// CTest label: export_fidele_suite
// The PDFs the demo instance serves, read back by QtPdf's text layer: a receipt and the
// timetable of a class whose name holds the characters of French text beyond Latin-1 (œ, ’, …,
// €, the narrow no-break space of « 125 000 ») give them back as written, never as "?".
#include "socle/valeurs.h"
#include "soutien/instance_demo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>

namespace {

// Every page's text of a PDF, or none when it does not load.
std::optional<QString> texte_du_pdf(const QByteArray& octets) {
    QBuffer tampon;
    tampon.setData(octets);
    tampon.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&tampon);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() == 0) return std::nullopt;
    QString texte;
    for (int p = 0; p < document.pageCount(); ++p) texte += document.getAllText(p).text() + QLatin1Char('\n');
    return texte;
}

TEST(FideleRecus, LeRecuEtLEmploiDuTempsGardentChaqueCaractere) {
    soutien::InstanceDemo instance;
    const QString jeton = instance.jeton();
    const auto encaissements =
        instance.appeler(QStringLiteral("GET"), QStringLiteral("/ressources/encaissements/?taille=1"), nullptr, jeton);
    ASSERT_EQ(encaissements.statut, 200);
    ASSERT_FALSE(encaissements.json["results"].empty());
    const Json encaissement = encaissements.json["results"][0];
    const QString id = valeurs::texte_de(encaissement, "id");
    const auto inscription = instance.appeler(QStringLiteral("GET"),
                                              QStringLiteral("/ressources/inscriptions/") +
                                                  valeurs::texte_de(encaissement, "inscription") + QLatin1Char('/'),
                                              nullptr, jeton);
    ASSERT_EQ(inscription.statut, 200);
    const QString classe = valeurs::texte_de(inscription.json, "classe");
    ASSERT_FALSE(classe.isEmpty());

    const QString nom = QStringLiteral("6e Cœur’s … 12 € — 125\u202F000 « Zoé »");
    const auto renomme =
        instance.appeler(QStringLiteral("PATCH"), QStringLiteral("/ressources/classes/") + classe + QLatin1Char('/'),
                         Json{{"nom", nom.toStdString()}}, jeton);
    ASSERT_EQ(renomme.statut, 200) << renomme.corps.toStdString();

    struct Cas {
        QString chemin;
        QString attendu;
    };
    const QList<Cas> cas = {
        // The receipt is drawn by the documents' renderer (Qt's PDF writer), whose text layer gives
        // the narrow no-break space back as the space it is drawn as; every other character as
        // written.
        {QStringLiteral("/ressources/encaissements/") + id + QStringLiteral("/pdf/"),
         QStringLiteral("Classe : ") + QString(nom).replace(QChar(0x202F), QLatin1Char(' '))},
        {QStringLiteral("/emploi-du-temps/pdf/?vue=semaine&date=") + instance.horloge().date().toString(Qt::ISODate) +
             QStringLiteral("&classe=") + classe,
         nom},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.chemin.toStdString());
        const auto pdf = instance.appeler(QStringLiteral("GET"), c.chemin, nullptr, jeton);
        ASSERT_EQ(pdf.statut, 200) << pdf.corps.left(300).toStdString();
        ASSERT_TRUE(pdf.corps.startsWith("%PDF"));
        // The font is in the file: no reader has to stand one in.
        EXPECT_TRUE(pdf.corps.contains("/FontFile2"));
        EXPECT_TRUE(pdf.corps.contains("/ToUnicode"));
        const auto texte = texte_du_pdf(pdf.corps);
        ASSERT_TRUE(texte.has_value());
        EXPECT_TRUE(texte->contains(c.attendu)) << texte->toStdString();
        EXPECT_FALSE(texte->contains(QLatin1Char('?'))) << texte->toStdString();
    }
}

}  // namespace
