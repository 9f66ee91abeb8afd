// CTest label: lecture_csv
// CSV and TSV files as the tools of a school write them: encodings found without asking, the
// separator named by a hint line or guessed, quoted fields, and the faults said in French.
#include "regles/tableur/tableur_lecture.h"
#include "socle/litteral.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using litteral::u;
QByteArray o(const char* t) { return QByteArray(t); }

QList<QStringList> lire(const QByteArray& octets, const QString& sep = {}) { return tableur::_lire_csv(octets, sep); }

std::string refus(const QByteArray& octets) {
    try {
        tableur::_lire_csv(octets);
        return {};
    } catch (const FichierIllisible& e) {
        return e.message().toStdString();
    }
}

}  // namespace

TEST(Decoder, encodages_sans_demander) {
    // Windows-1252: 0x80 is the euro sign, é is E9.
    EXPECT_EQ(tableur::decoder(o("\x80 \xe9l\xe8ve")), u("€ élève"));
    // A byte 81, which Windows-1252 lacks: Latin-1 throughout.
    EXPECT_EQ(tableur::decoder(o("\x80\x81")), QString(QChar(0x80)) + QChar(0x81));
    // UTF-8 with its mark and a stray byte: one replacement character.
    EXPECT_EQ(tableur::decoder(o("\xef\xbb\xbf"
                                 "caf\xc3\xa9 \xff")),
              u("café \ufffd"));
    // Without the mark, a UTF-8 text with one stray byte stays UTF-8 (the list reader says so).
    EXPECT_EQ(tableur::decoder(o("caf\xc3\xa9 \xe9")), u("café \ufffd"));
    // An encoded surrogate is no UTF-8.
    EXPECT_EQ(tableur::decoder(o("\xed\xa0\x80")), u("í\u00a0€"));
    EXPECT_EQ(tableur::decoder(QByteArray("\xff\xfe"
                                          "a\0b\0",
                                          6)),
              u("ab"));
    EXPECT_EQ(tableur::decoder(QByteArray("\xfe\xff"
                                          "\0a\0b",
                                          6)),
              u("ab"));
    // Announced as UTF-16 and not: an odd byte, an unpaired surrogate.
    for (const QByteArray& faux : {QByteArray("\xff\xfe"
                                              "a\0b",
                                              5),
                                   QByteArray("\xff\xfe\x00\xd8"
                                              "a\0",
                                              6)}) {
        try {
            tableur::decoder(faux);
            ADD_FAILURE() << "lu";
        } catch (const FichierIllisible& e) {
            EXPECT_EQ(e.message(), u("Ce fichier se dit en UTF-16 mais ne se lit pas ainsi : enregistrez-le de nouveau "
                                     "en CSV UTF-8."));
        }
    }
}

TEST(LireCsv, indice_separateur_et_champs) {
    // The French Excel file: hint line, CR LF, Windows-1252 accents.
    EXPECT_EQ(lire(o("sep=;\r\nNom;Pr\xe9nom\r\nDalom\xe9;Nafina\r\n")),
              (QList<QStringList>{{"Nom", u("Prénom")}, {u("Dalomé"), "Nafina"}}));
    EXPECT_EQ(lire(o("\"SEP=,\"\nNom,Prenom\nA,B\n")), (QList<QStringList>{{"Nom", "Prenom"}, {"A", "B"}}));
    // Under blank lines, and in a file of lone CR: still honoured, only that line dropped.
    EXPECT_EQ(lire(o("\n  \nsep=|\nA|B\n")), (QList<QStringList>{{}, {"  "}, {"A", "B"}}));
    EXPECT_EQ(lire(o("sep=;\rA;B\rC;D\r")), (QList<QStringList>{{"A", "B"}, {"C", "D"}}));
    // Two characters after « = »: no hint.
    EXPECT_EQ(lire(o("sep=;;\nA;B;C\n")), (QList<QStringList>{{"sep=", "", ""}, {"A", "B", "C"}}));
    // A separator given: the hint line is a record.
    EXPECT_EQ(lire(o("sep=;\nA\tB\n"), u("\t")), (QList<QStringList>{{"sep=;"}, {"A", "B"}}));
    // Decimal commas lose to the semicolon.
    EXPECT_EQ(lire(o("Nom;Moyenne;Classe\nA;12,5;6e\nB;13;6e\nC;9,75;5e\n"))[1], (QStringList{"A", "12,5", "6e"}));
    // A UTF-16 file with its mark, tab-separated (Excel's « texte Unicode »).
    const QString tsv = u("Nom\tPrénom\r\nDalomé\tNafina\r\n");
    QByteArray utf16("\xff\xfe", 2);
    for (QChar c : tsv) utf16.append(static_cast<char>(c.unicode() & 0xff)).append(static_cast<char>(c.unicode() >> 8));
    EXPECT_EQ(lire(utf16), (QList<QStringList>{{"Nom", u("Prénom")}, {u("Dalomé"), "Nafina"}}));
    // Quotes: a quoted line break makes one record, doubled quotes one quote, text after the
    // closing quote joins the field, a quote inside a bare field is a character, an open quote
    // runs to the end.
    EXPECT_EQ(lire(o("A;\"deux\nlignes\";C\nD;E;F\n")),
              (QList<QStringList>{{"A", "deux\nlignes", "C"}, {"D", "E", "F"}}));
    EXPECT_EQ(lire(o("\"a\"\"b\";\"c\"d;e\"f\n")), (QList<QStringList>{{"a\"b", "cd", "e\"f"}}));
    EXPECT_EQ(lire(o("A;\"ouvert\nsans fin")), (QList<QStringList>{{"A", "ouvert\nsans fin"}}));
    // No candidate outside quotes: the semicolon, one field per line.
    EXPECT_EQ(lire(o("\"a;b\"\nc\n")), (QList<QStringList>{{"a;b"}, {"c"}}));

    const QByteArray long_champ = "A;" + QByteArray(tableur::CHAMP_CSV_MAX + 1, 'x') + "\n";
    EXPECT_EQ(refus(long_champ),
              "Le fichier CSV est mal formé : à la ligne 1, une case dépasse 131\u202F072 caractères.");
    EXPECT_EQ(refus("A;" + QByteArray(tableur::CHAMP_CSV_MAX, 'x') + "\n"), "");
}

TEST(DevinerSeparateur, constance_puis_largeur) {
    EXPECT_EQ(tableur::_deviner_separateur({}), u(";"));
    // The tab, one per line, beats commas found in some cells.
    EXPECT_EQ(tableur::_deviner_separateur({u("Nom\tAdresse"), u("A\tRue 1, Bamako"), u("B\tRue 2")}), u("\t"));
    // Found inside quotes only: out.
    EXPECT_EQ(tableur::_deviner_separateur({u("\"a,b\"|c"), u("\"d,e\"|f")}), u("|"));
    // Equal scores: the earlier candidate.
    EXPECT_EQ(tableur::_deviner_separateur({u("a;b,c"), u("d;e,f")}), u(";"));
    const QString quarante = QString(u("x;")).repeated(40) + QString(u("y,")).repeated(40);
    EXPECT_EQ(tableur::_deviner_separateur({quarante, quarante}), u(";"));
    // The comma that cuts every line the same way beats a semicolon that does not.
    EXPECT_EQ(tableur::_deviner_separateur({u("a,b;c"), u("d,e"), u("f,g")}), u(","));
}
