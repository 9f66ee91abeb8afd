// CTest label: agenda
// The palette tints and the legend: rows of groups, text escaped, keys carried unchanged by a
// click, hidden when empty, redrawn on a switch of theme.
#include "outils.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

using calendrier::EntreeLegende;
using calendrier::GroupeLegende;
using calendrier::Legende;

namespace {

QApplication& app() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

QLabel* corps(Legende& l, int rangee) {
    QLayoutItem* element = l.grille->itemAtPosition(rangee, 1);
    return element ? qobject_cast<QLabel*>(element->widget()) : nullptr;
}

// The link targets of a label's rich text, as the label reads them (percent-decoded, as the
// legend decodes them).
QStringList liens(const QLabel* etiquette) {
    QTextDocument document;
    document.setHtml(etiquette->text());
    QStringList cibles;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                cibles << QUrl::fromPercentEncoding(it.fragment().charFormat().anchorHref().toLatin1());
    cibles.removeDuplicates();
    return cibles;
}

QString visible(const QLabel* etiquette) {
    QTextDocument document;
    document.setHtml(etiquette->text());
    return document.toRawText();
}

}  // namespace

TEST(Palette, RangsEtCles) {
    const theme::Theme& t = theme::SOMBRE;
    ASSERT_EQ(t.teintes.size(), 8);
    EXPECT_EQ(calendrier::teinte_de_rang(t, 0), t.teintes[0]);
    EXPECT_EQ(calendrier::teinte_de_rang(t, 7), t.teintes[7]);
    EXPECT_EQ(calendrier::teinte_de_rang(t, 8), t.teintes[0]);
    EXPECT_EQ(calendrier::teinte_de_rang(t, 9), t.teintes[1]);
    EXPECT_EQ(calendrier::teinte_de_rang(t, -1), t.teintes[7]);
    theme::Theme sans = t;
    sans.teintes.clear();
    EXPECT_EQ(calendrier::teinte_de_rang(sans, 5), t.ok);

    // 97 + 98 + 99 = 294: the seventh of eight tints, the third tone of four.
    EXPECT_EQ(calendrier::_teinte(t, "abc"), t.teintes[6]);
    EXPECT_EQ(calendrier::_teinte(sans, "abc"), t.alerte);
    EXPECT_EQ(calendrier::_teinte(t, ""), t.texte_faible);
    // Code points, not UTF-16 units: U+1D11E counts once as 119070 (mod 8 = 6).
    EXPECT_EQ(calendrier::_teinte(t, QString::fromUcs4(U"\U0001D11E")), t.teintes[6]);
    EXPECT_EQ(calendrier::_teinte(theme::CLAIR, "abc"), theme::CLAIR.teintes[6]);
}

TEST(Legende, GroupesVidesLaissesEtVisibilite) {
    QWidget page;
    Legende l(&page);
    EXPECT_FALSE(l.isHidden());
    EXPECT_EQ(l.grille->count(), 0);
    l.poser({{"6e", {{"cl-1", "6e A", "#112233", "23 h"}}},
             {"5e", {}},
             {"Changements", {{"", "Annulé", "#445566", ""}, {"", "Ajouté", "#778899", ""}}}});
    ASSERT_EQ(l.groupes.size(), 2u);
    EXPECT_EQ(l.groupes[1].titre, "Changements");
    ASSERT_TRUE(corps(l, 0) && corps(l, 1));
    EXPECT_EQ(l.grille->itemAtPosition(2, 0), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(l.grille->itemAtPosition(1, 0)->widget())->text(), "Changements");
    EXPECT_EQ(l.grille->itemAtPosition(1, 0)->widget()->property("role").toString(), "discret");
    EXPECT_FALSE(l.isHidden());
    // Names keep their words together; entries are separated by ordinary spaces.
    EXPECT_EQ(visible(corps(l, 0)), QString::fromUtf8("■\u00A06e\u00A0A\u00A023\u00A0h"));
    EXPECT_EQ(visible(corps(l, 1)), QString::fromUtf8("■\u00A0Annulé \u00A0\u00A0 ■\u00A0Ajouté"));
    // No detail: no detail span.
    EXPECT_EQ(corps(l, 1)->text().count("<span"), 4);

    l.poser({{"5e", {}}});
    EXPECT_TRUE(l.isHidden());
    EXPECT_TRUE(l.groupes.empty());
    EXPECT_EQ(l.grille->count(), 0);
    l.poser({});
    EXPECT_TRUE(l.isHidden());
    l.poser({{"6e", {{"cl-1", "6e A", "#112233", ""}}}});
    EXPECT_FALSE(l.isHidden());
    EXPECT_EQ(l.grille->count(), 2);
}

TEST(Legende, TexteEchappeEtClesIntactes) {
    Legende l;
    const QString cle = QStringLiteral("cl-1&x='y\"");
    l.poser({{"Classes", {{cle, "<b>6e</b> <img src=x>", "#112233", "<i>2 h</i>"}, {"", "Sans lien", "#445566", ""}}}});
    QLabel* etiquette = corps(l, 0);
    ASSERT_TRUE(etiquette);
    EXPECT_EQ(etiquette->textFormat(), Qt::RichText);
    EXPECT_FALSE(etiquette->text().contains("<img"));
    EXPECT_TRUE(visible(etiquette).contains(QString::fromUtf8("<b>6e</b>\u00A0<img\u00A0src=x>\u00A0<i>2\u00A0h</i>")));
    // One link, the keyed entry's, carrying its key as it was; the entry without key has none.
    EXPECT_EQ(liens(etiquette), QStringList{cle});
    EXPECT_EQ(etiquette->textInteractionFlags(), Qt::LinksAccessibleByMouse);

    // A click on the square of the first entry.
    QSignalSpy choisies(&l, &Legende::choisie);
    l.setAttribute(Qt::WA_DontShowOnScreen);
    l.resize(500, 60);
    l.show();
    QCoreApplication::processEvents();
    // The label centres its lines vertically in its row.
    const QPoint carre(etiquette->fontMetrics().horizontalAdvance(QString::fromUtf8("■")) / 2, etiquette->height() / 2);
    QTest::mouseClick(etiquette, Qt::LeftButton, {}, carre);
    ASSERT_EQ(choisies.count(), 1);
    EXPECT_EQ(choisies.at(0).at(0).toString(), cle);
}

TEST(Legende, ChangementDeTheme) {
    Legende l;
    theme::appliquer(app(), "sombre");
    l.poser({{"6e", {{"cl-1", "6e A", "#112233", "2 h"}}}});
    ASSERT_TRUE(corps(l, 0));
    EXPECT_TRUE(corps(l, 0)->text().contains(theme::SOMBRE.texte_faible));
    theme::appliquer(app(), "clair");
    QCoreApplication::processEvents();
    ASSERT_TRUE(corps(l, 0));
    EXPECT_TRUE(corps(l, 0)->text().contains(theme::CLAIR.texte_faible));
    EXPECT_TRUE(corps(l, 0)->text().contains(theme::CLAIR.texte));

    // Empty, a switch builds nothing.
    Legende vide;
    theme::appliquer(app(), "sombre");
    QCoreApplication::processEvents();
    EXPECT_EQ(vide.grille->count(), 0);
    EXPECT_TRUE(vide.findChildren<QLabel*>().isEmpty());
}
