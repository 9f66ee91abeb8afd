// CTest label: lecture_csv
// The CSV reader scans the file's bytes and makes each field text alone: it gives exactly the
// records (or the refusal) of reading the whole decoded text, in every encoding, separator, quote
// and line end a school's file may hold, and its bounds count characters, not bytes.
#include "regles/tableur/tableur.h"
#include "regles/tableur/tableur_lecture.h"
#include "socle/litteral.h"
#include "soutien/mutations.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using litteral::u;

// The records, or the refusal's sentence after "!".
QList<QStringList> ou_refus(const std::function<QList<QStringList>()>& lire) {
    try {
        return lire();
    } catch (const FichierIllisible& e) {
        // The refusal becomes one record of one field, so comparing two readings also compares
        // their sentences, line number included. Any other exception passes through and fails the
        // test.
        return {{u("!") + e.message()}};
    }
}

// An empty `sep` leaves the separator for the reader to find, from a hint line or the text. A
// given one is imposed, and a "sep=" line is then read as an ordinary record.
QList<QStringList> par_les_octets(const QByteArray& o, const QString& sep = {}) {
    return ou_refus([&] { return tableur::_lire_csv(o, sep); });
}

// The reference of the comparisons: same bytes, same separator, but decoded whole before being cut
// into fields.
QList<QStringList> par_le_texte(const QByteArray& o, const QString& sep = {}) {
    return ou_refus([&] { return tableur::_lire_csv_par_le_texte(o, sep); });
}

// The byte order mark, then two bytes for each UTF-16 unit. A sign past the basic plane is two
// units in a QString, so it goes out as its surrogate pair, four bytes.
QByteArray utf16(const QString& t, bool petit_boutiste) {
    QByteArray o = petit_boutiste ? QByteArray("\xff\xfe", 2) : QByteArray("\xfe\xff", 2);
    for (QChar c : t) {
        // For "é", U+00E9, `bas` is E9 and `haut` is 00: the file gets E9 00 little end first, 00
        // E9 big end first.
        const char bas = static_cast<char>(c.unicode() & 0xff), haut = static_cast<char>(c.unicode() >> 8);
        o.append(petit_boutiste ? bas : haut).append(petit_boutiste ? haut : bas);
    }
    return o;
}

// `motif` is read up to its terminating zero, so it can't hold a zero byte.
QByteArray fois(const char* motif, qsizetype n) { return QByteArray(motif).repeated(n); }

}  // namespace

// Agreement alone would let both readings share a mistake, so some cases are also held to results
// written out by hand.
TEST(CsvParLesOctets, lesMemesEnregistrementsQueLeTexteDecode) {
    // E9 and 80 are "é" and "€" in Windows-1252, and neither is well-formed UTF-8 where it stands
    // here.
    const QByteArray excel = "sep=;\r\nNom;Pr\xe9nom;Classe\r\nDalom\xe9;\"Nafina; dite \"\"Nafi\"\"\";6e\x80\r\n";
    struct Cas {
        const char* quoi;
        QByteArray octets;
        QString separateur;
    };
    // The checks after the loop pick cases by position (18 to 25), so a new case goes at the end
    // or those indexes must move. Literals are split where the next letter would be taken as a
    // hexadecimal digit of the escape, as in "\xa7" before "B". The one with zero bytes gives its
    // length, or it would stop at the first.
    const std::vector<Cas> cas = {
        {"Windows-1252, hint line, CR LF, quotes", excel, {}},
        {"UTF-8 with its mark", "\xef\xbb\xbfNom;Pr\xc3\xa9nom\nA;\xc3\xa9t\xc3\xa9\n", {}},
        {"a mark before ill-formed bytes", "\xef\xbb\xbfNom;caf\xc3\xa9 \xff;\xe2\x82\n", {}},
        {"a mark inside a field",
         "Nom;\xef\xbb\xbf"
         "caf\xc3\xa9\n",
         {}},
        {"Latin-1: a byte Windows-1252 lacks", "Nom;\x81\x9d;\x80\n", {}},
        {"UTF-16 little end, tabs", utf16(u("Nom\tPrénom\r\nDalomé\t😀\r\n"), true), {}},
        {"UTF-16 big end, hint line", utf16(u("sep=|\nNom|Prénom\nA|é\n"), false), {}},
        {"UTF-16 with an unpaired surrogate",
         QByteArray("\xff\xfe\x00\xd8"
                    "a\0",
                    6),
         {}},
        {"hint under blank lines, lone CR", "\r  \rsep=,\rA,\"B\rC\",D\r", {}},
        {"hint line of a UTF-8 file", "\"SEP=;\"\r\nNom;\xc3\xa9l\xc3\xa8ve\r\n", {}},
        {"separator at line and text ends", "A;B;\nC;\n;\n;", {}},
        {"empty lines and a text without a last line end", "\n\nA;B\n\nC", {}},
        {"quote after a bare start, text after a closing quote", "a\"b;\"c\"d\"e;\"\"\n", {}},
        {"an open quote to the end", "A;\"ouvert\nsans\r\nfin", {}},
        {"a separator given: the hint is a record", "sep=;\nA\tB\n", u("\t")},
        {"a separator outside ASCII",
         "A\xa7"
         "B\nC\xa7"
         "D\n",
         u("§")},
        {"the quote as the separator", "a\"b\"c\n", u("\"")},
        {"line ends other than CR and LF in the head",
         "A;B\x0b"
         "C;D\xc2\x85"
         "E;F\n",
         {}},
        {"a field of accents as long as allowed", "A;" + fois("\xc3\xa9", tableur::CHAMP_CSV_MAX) + "\n", {}},
        {"one accent more", "A;" + fois("\xc3\xa9", tableur::CHAMP_CSV_MAX + 1) + "\n", {}},
        {"a quoted field of signs past the plane, as long as allowed",
         "A;\"" + fois("\xf0\x9f\x98\x80", tableur::CHAMP_CSV_MAX / 2) + "\"\n",
         {}},
        {"one sign more, quoted", "A;\"" + fois("\xf0\x9f\x98\x80", tableur::CHAMP_CSV_MAX / 2) + "x\"\n", {}},
        {"doubled quotes past the bound", "x\nA;\"" + fois("\"\"", tableur::CHAMP_CSV_MAX + 1) + "\"\n", {}},
        {"an open quote past the bound", "sep=;\nA\nB;\"" + fois("x", tableur::CHAMP_CSV_MAX + 1), {}},
        {"a record of accents as long as allowed", fois((fois("\xc3\xa9", 1023) + ";").constData(), 1024) + "\n", {}},
        {"a record one character past", "ZZ" + fois((fois("\xc3\xa9", 1023) + ";").constData(), 1024) + "\n", {}},
    };
    for (const Cas& c : cas) {
        const QList<QStringList> attendu = par_le_texte(c.octets, c.separateur);
        EXPECT_EQ(par_les_octets(c.octets, c.separateur), attendu) << c.quoi;
    }
    // The bounds count characters: two bytes each here.
    EXPECT_EQ(par_les_octets(cas[18].octets).value(0).value(1).size(), tableur::CHAMP_CSV_MAX);
    // 131,073 accents, 262,146 bytes: the bound is passed by one character. The refusal is the
    // only field of the only record, hence the two zeros.
    EXPECT_EQ(par_les_octets(cas[19].octets).value(0).value(0),
              u("!Le fichier CSV est mal formé : à la ligne 1, une case dépasse 131\u202F072 caractères."));
    // Each sign counts as two characters and takes four bytes: 65,536 of them make exactly 131,072
    // characters in 262,144 bytes.
    EXPECT_EQ(par_les_octets(cas[20].octets).value(0).value(1).size(), tableur::CHAMP_CSV_MAX);
    // The field is also past its bound, but the sentence is the one of the open quote. The line is
    // counted in the whole file, hint line included: "sep=;" is 1, "A" is 2, the quote opens on 3.
    EXPECT_EQ(par_les_octets(cas[23].octets).value(0).value(0),
              u("!Le fichier CSV est mal formé : le guillemet ouvert à la ligne 3 n'est jamais refermé."));
    // 1,024 times 1,023 accents and a separator make 1,048,576 characters, the record's bound. The
    // last separator is followed by an empty field, hence 1,025 fields.
    EXPECT_EQ(par_les_octets(cas[24].octets).value(0).size(), 1025);
    // "ZZ" lengthens the first field to 1,025 characters, far below a field's bound, so it is the
    // record's bound that refuses.
    EXPECT_EQ(par_les_octets(cas[25].octets).value(0).value(0),
              u("!Le fichier CSV est mal formé : la ligne 1 dépasse 1\u202F048\u202F576 caractères."));
    // The hint line leaves no record, the quoted separator stays in its field, and each doubled
    // quote becomes one.
    EXPECT_EQ(par_les_octets(excel), (QList<QStringList>{{"Nom", u("Prénom"), "Classe"},
                                                         {u("Dalomé"), u("Nafina; dite \"Nafi\""), u("6e€")}}));

    // The import's own reading gives each field as a text value, as the records hold it.
    const tableur::Tableau t = tableur::lire(u("eleves.csv"), excel);
    EXPECT_EQ(t.entetes, (QStringList{"Nom", u("Prénom"), "Classe"}));
    ASSERT_EQ(t.lignes.size(), 1);
    // The row's number is 2 although it stands on the third line of the bytes: the headers are 1
    // and the hint line isn't counted.
    EXPECT_EQ(t.lignes[0].first, 2);
    EXPECT_EQ(t.lignes[0].second,
              (tableur::Rangee{tableur::Valeur{u("Dalomé")}, tableur::Valeur{u("Nafina; dite \"Nafi\"")},
                               tableur::Valeur{u("6e€")}}));
}

// Random damage on files of each encoding: both readings agree on every damaged file.
TEST(CsvParLesOctets, lesMemesEnregistrementsSurDesFichiersEndommages) {
    QByteArray cp1252 = "sep=;\r\nNom;Pr\xe9nom;Moyenne\r\n";
    // The averages run from "0,5" to "19,5", unquoted: their comma is plain text under ";" and
    // cuts the field when "," is imposed.
    for (int i = 0; i < 30; ++i)
        cp1252 +=
            "Dalom\xe9 " + QByteArray::number(i) + ";\"Nafina; \"\"Nafi\"\"\";" + QByteArray::number(i % 20) + ",5\r\n";
    // Reading the bytes as Latin-1 is exact here, since the only one outside ASCII is E9, "é" in
    // both encodings.
    const QByteArray utf8 = "\xef\xbb\xbf" + QString::fromLatin1(cp1252).toUtf8();
    soutien::Degats degats;
    degats.essais = 300;
    degats.bits = 8;
    // Pieces that mean something to a CSV reader: encoding marks, quotes, line ends, the hint,
    // separators, a byte Windows-1252 lacks, and characters of several bytes.
    degats.marques = {"\xef\xbb\xbf", "\xff\xfe", "\"", "\"\"", "\r",       "\n",
                      "sep=",         "\x81",     "\t", ",",    "\xc3\xa9", "\xf0\x9f\x98\x80"};
    // Drops the start of the file, up to half of it. The mark and the hint line can go, and an odd
    // cut in UTF-16 shifts every pair of bytes.
    degats.autre = [](QByteArray& o, const soutien::Tirage& entre) { o = o.mid(entre(0, o.size() / 2)); };
    int differents = 0;
    for (const QByteArray& sain : {cp1252, utf8, utf16(QString::fromLatin1(cp1252), true)}) {
        soutien::endommager(sain, 20261229, degats, [&](const QByteArray& o) {
            const QList<QStringList> attendu = par_le_texte(o);
            // Differences are counted and checked once at the end, so a fault touching many
            // damaged files gives one failure and not hundreds.
            if (par_les_octets(o) != attendu) ++differents;
            if (par_les_octets(o, u(",")) != par_le_texte(o, u(","))) ++differents;
            return QList<tableur::Rangee>();
        });
    }
    EXPECT_EQ(differents, 0);
}
