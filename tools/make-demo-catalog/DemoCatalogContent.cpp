// Content of the demo catalog: category tree, manufacturers and deterministic product generation.
#include "DemoCatalogContent.h"

#include <QLocale>
#include <cmath>

namespace
{

// One row of the tree description: level, name, and for leaves what their products are made of.
struct TNodeSpec {
    // From 1 to 3. The parent is not named: it is the nearest earlier row one level up, so the
    // order of rows defines the tree.
    int Level;
    const char *Name;
    // A row with kinds becomes a leaf and then needs variants and materials as well, because
    // MakeDemoProduct takes remainders by the sizes of all three lists.
    QStringList Kinds;     // product kinds; empty for inner nodes
    QStringList Variants;  // sizes, colours, volumes
    QStringList Materials; // values of attribute "Материал"
    // Bounds of the base price; the price is spread between them by a pseudo-random share below 1.
    double PriceLow = 0;
    double PriceHigh = 0;
    const char *Pack = "";
    // Passed on to the category unchanged; the value 2 also marks the row whose id
    // DemoNewSectionId returns.
    int DirType = 0;
    int ViewId = -1;
    // Not interpreted in this code, only handed out by DemoLeafOptionMode. Two leaves differ from
    // 0: towels have 1 and work clothes 2.
    int OptionMode = 0;
};

// Top-level branches: number prefix, colour of the pictures, manufacturers (indexes), description sentence.
struct TBranchSpec {
    const char *Prefix;
    // Zero-based positions in DemoManufacturers; the manufacturer id of a product is one higher.
    QList<int> Brands;
    const char *Sentence;
};

// A row's position is its category id, and the order of leaves decides which products fall into
// which category. Inserting a row in the middle therefore renumbers the later categories, and a
// new leaf changes nearly the whole set of products. The list is static because the leaves of the
// tree keep pointers to its rows.
const std::vector<TNodeSpec> &TreeSpec()
{
    static const std::vector<TNodeSpec> spec = {
        {1, "Канцелярские товары", {}, {}, {}, 0, 0, "", 1},
        {2, "Письменные принадлежности", {}, {}, {}},
        {3,
         "Шариковые ручки",
         {"Ручка шариковая", "Ручка шариковая автоматическая"},
         {"синяя 0,7 мм", "чёрная 0,7 мм", "красная 0,5 мм", "зелёная 0,5 мм", "синяя 1,0 мм"},
         {"Пластик", "Металл"},
         15,
         120,
         "12/144"},
        {3,
         "Гелевые ручки",
         {"Ручка гелевая", "Ручка гелевая пиши-стирай"},
         {"синяя 0,5 мм", "чёрная 0,5 мм", "с блёстками", "фиолетовая 0,38 мм"},
         {"Пластик"},
         25,
         150,
         "12"},
        {3,
         "Карандаши",
         {"Карандаш чернографитный", "Карандаши цветные", "Карандаш механический"},
         {"HB", "2B", "12 цветов", "24 цвета", "с ластиком"},
         {"Дерево", "Пластик"},
         10,
         400,
         "12/72"},
        {3,
         "Маркеры",
         {"Маркер перманентный", "Текстовыделитель", "Маркер для доски"},
         {"чёрный", "синий", "жёлтый", "набор 4 цвета"},
         {"Пластик"},
         35,
         320,
         "10"},
        {2, "Бумажная продукция", {}, {}, {}},
        {3,
         "Бумага для принтера",
         {"Бумага офисная", "Бумага цветная"},
         {"А4 500 листов", "А3 500 листов", "А4 250 листов", "А4 100 листов"},
         {"Бумага"},
         250,
         900,
         "5"},
        {3,
         "Тетради",
         {"Тетрадь", "Тетрадь общая"},
         {"12 листов клетка", "48 листов клетка", "96 листов линейка", "на кольцах 120 листов"},
         {"Бумага", "Картон"},
         15,
         350,
         "10/40"},
        {3,
         "Блокноты",
         {"Блокнот", "Ежедневник недатированный"},
         {"А5 80 листов", "А6 40 листов", "в твёрдой обложке", "на спирали"},
         {"Бумага", "Кожзаменитель"},
         60,
         900},
        {2,
         "Папки и файлы",
         {"Папка-регистратор", "Папка на резинке", "Файл-вкладыш", "Папка-уголок"},
         {"А4 50 мм", "А4 75 мм", "синяя", "прозрачная", "упаковка 100 шт"},
         {"Картон", "Пластик", "Полипропилен"},
         12,
         350},
        {2,
         "Мелкая офисная техника",
         {"Степлер", "Дырокол", "Калькулятор"},
         {"№10", "№24/6", "на 20 листов", "12 разрядов"},
         {"Металл", "Пластик"},
         120,
         1800},
        {1, "Бытовая химия", {}, {}, {}},
        {2, "Средства для стирки", {}, {}, {}},
        {3,
         "Стиральные порошки",
         {"Стиральный порошок", "Гель для стирки"},
         {"автомат 3 кг", "автомат 6 кг", "для цветного белья 2,4 кг", "ручная стирка 400 г"},
         {"Картон", "Пакет"},
         150,
         1200,
         "4"},
        {3,
         "Кондиционеры для белья",
         {"Кондиционер для белья"},
         {"1 л", "2 л", "концентрат 1,5 л", "свежесть утра 1 л"},
         {"Пластик"},
         120,
         600,
         "6/12"},
        {2,
         "Средства для посуды",
         {"Средство для мытья посуды", "Таблетки для посудомоечной машины"},
         {"500 мл", "1 л", "лимон 450 мл", "60 шт"},
         {"Пластик", "Пакет"},
         60,
         1400,
         "12"},
        {2,
         "Чистящие средства",
         {"Чистящее средство", "Средство для стёкол", "Средство для сантехники"},
         {"гель 750 мл", "спрей 500 мл", "порошок 400 г"},
         {"Пластик"},
         50,
         400,
         "12"},
        {2,
         "Освежители воздуха",
         {"Освежитель воздуха", "Ароматизатор автоматический"},
         {"лаванда", "морской бриз", "цитрус", "хвоя"},
         {"Металл", "Пластик"},
         80,
         300,
         "12"},
        {1, "Хозяйственные товары", {}, {}, {}},
        {2, "Посуда", {}, {}, {}},
        {3,
         "Кастрюли",
         {"Кастрюля эмалированная", "Кастрюля из нержавеющей стали"},
         {"2 л", "3 л", "4,5 л", "с крышкой 5 л"},
         {"Эмалированная сталь", "Нержавеющая сталь"},
         700,
         3500},
        {3,
         "Сковороды",
         {"Сковорода антипригарная", "Сковорода чугунная", "Сковорода-гриль"},
         {"20 см", "24 см", "26 см", "28 см"},
         {"Алюминий", "Чугун"},
         600,
         3200},
        {3,
         "Чашки и кружки",
         {"Кружка", "Чашка с блюдцем", "Набор кружек"},
         {"300 мл", "350 мл", "белая", "с рисунком", "6 шт"},
         {"Фарфор", "Керамика", "Стекло"},
         90,
         1500,
         "6/36",
         0,
         5},
        {2, "Инструменты", {}, {}, {}},
        {3,
         "Ручной инструмент",
         {"Молоток", "Отвёртка", "Плоскогубцы", "Набор ключей"},
         {"300 г", "крестовая PH2", "160 мм", "12 предметов"},
         {"Сталь", "Сталь с пластиком"},
         150,
         2500},
        {3,
         "Измерительный инструмент",
         {"Рулетка", "Уровень строительный", "Штангенциркуль"},
         {"3 м", "5 м", "60 см", "150 мм"},
         {"Пластик", "Алюминий", "Сталь"},
         150,
         1600},
        {2,
         "Хранение",
         {"Контейнер пластиковый", "Корзина для белья", "Ящик для инструментов"},
         {"1 л", "5 л", "20 л", "с крышкой"},
         {"Пластик", "Полипропилен"},
         80,
         1300},
        {2,
         "Уборочный инвентарь",
         {"Швабра", "Ведро", "Щётка", "Салфетки из микрофибры"},
         {"с отжимом", "10 л", "для пола", "упаковка 3 шт"},
         {"Пластик", "Микрофибра"},
         90,
         1500},
        {1, "Продукты питания", {}, {}, {}},
        {2, "Чай и кофе", {}, {}, {}},
        {3,
         "Чай",
         {"Чай чёрный", "Чай зелёный", "Чай травяной"},
         {"25 пакетиков", "100 пакетиков", "листовой 100 г", "листовой 250 г"},
         {"Чайный лист"},
         60,
         600,
         "12/24"},
        {3,
         "Кофе",
         {"Кофе молотый", "Кофе в зёрнах", "Кофе растворимый"},
         {"250 г", "500 г", "1 кг", "95 г"},
         {"Арабика", "Робуста", "Арабика и робуста"},
         250,
         2200,
         "6/12"},
        {2,
         "Кондитерские изделия",
         {"Печенье", "Шоколад", "Конфеты", "Вафли"},
         {"200 г", "молочный 90 г", "ассорти 250 г", "с орехами 150 г"},
         {"Картон", "Фольга"},
         50,
         600,
         "10/20"},
        {2,
         "Бакалея",
         {"Сахар", "Крупа гречневая", "Рис", "Макароны"},
         {"1 кг", "900 г", "круглозёрный 800 г", "спагетти 450 г"},
         {"Пакет"},
         50,
         250,
         "10"},
        {2,
         "Вода и напитки",
         {"Вода питьевая", "Сок", "Морс"},
         {"0,5 л", "1,5 л", "яблочный 1 л", "клюквенный 1 л"},
         {"Пластик", "Стекло"},
         30,
         200,
         "6/12"},
        {1, "Электротовары", {}, {}, {}},
        {2, "Освещение", {}, {}, {}},
        {3,
         "Лампы светодиодные",
         {"Лампа светодиодная", "Лампа LED филаментная"},
         {"E27 10 Вт", "E14 7 Вт", "GU10 5 Вт", "E27 15 Вт тёплый свет"},
         {"Пластик", "Стекло"},
         70,
         450,
         "10/100"},
        {3,
         "Светильники",
         {"Светильник настольный", "Фонарь", "Светильник потолочный"},
         {"LED 6 Вт", "аккумуляторный", "на прищепке"},
         {"Металл", "Пластик"},
         400,
         3500},
        {2,
         "Удлинители и сетевые фильтры",
         {"Удлинитель", "Сетевой фильтр"},
         {"3 розетки 3 м", "5 розеток 5 м", "с выключателем 1,8 м"},
         {"Пластик"},
         250,
         1500},
        {2,
         "Батарейки и аккумуляторы",
         {"Батарейка", "Аккумулятор"},
         {"AA 4 шт", "AAA 4 шт", "9V", "AA 2700 мАч 2 шт"},
         {"Щелочная", "Литиевая", "Ni-MH"},
         90,
         900,
         "10/40"},
        {1, "Текстиль", {}, {}, {}},
        {2,
         "Полотенца",
         {"Полотенце махровое", "Полотенце вафельное", "Набор полотенец"},
         {"50×90 см", "70×140 см", "40×70 см", "3 шт"},
         {"Хлопок", "Лён"},
         150,
         1800,
         "",
         0,
         -1,
         1},
        {2,
         "Постельное бельё",
         {"Комплект постельного белья", "Наволочка", "Простыня"},
         {"1,5-спальный", "2-спальный", "евро", "70×70 см"},
         {"Бязь", "Сатин", "Поплин"},
         250,
         4500},
        {2,
         "Рабочая одежда",
         {"Костюм рабочий", "Халат", "Перчатки рабочие", "Фартук"},
         {"летний", "утеплённый", "х/б 10 пар", "водоотталкивающий"},
         {"Хлопок", "Смесовая ткань"},
         80,
         4500,
         "",
         0,
         -1,
         2},
        {1, "Новинки", {}, {}, {}, 0, 0, "", 2},
    };
    return spec;
}

// One entry for each level 1 row of TreeSpec, in the same order, since products find their branch
// by TopIndex. The last one stands for a section without leaves, so no product takes its prefix
// from it; it keeps the two lists equally long.
const std::vector<TBranchSpec> &Branches()
{
    static const std::vector<TBranchSpec> branches = {
        {"KA", {0, 1, 2}, "Надёжная канцелярия для офиса, школы и дома."},
        {"BH", {3, 4}, "Эффективно справляется с загрязнениями и бережно относится к поверхностям."},
        {"HT", {5, 6, 7}, "Практичный товар для дома и дачи, рассчитан на долгую службу."},
        {"PP", {8, 9, 10}, "Продукция проверенных производителей, срок годности не менее 6 месяцев."},
        {"EL", {11, 12}, "Соответствует требованиям безопасности, гарантия производителя 12 месяцев."},
        {"TX", {13, 14}, "Мягкая и прочная ткань, сохраняет цвет после многих стирок."},
        {"NW", {0}, ""},
    };
    return branches;
}

const QStringList Series = {"Классик", "Офис",  "Эконом", "Премиум", "Стандарт", "Лайт",     "Профи", "Комфорт",
                            "Базовый", "Север", "Радуга", "Мастер",  "Дом",      "Экспресс", "Альфа", "Вектор"};
// A repeated entry is a weight: Россия stands twice among seven, so about two products in seven
// come from there.
const QStringList Countries = {"Россия", "Россия", "Беларусь", "Китай", "Казахстан", "Турция", "Узбекистан"};
// Half of the entries are empty, so about half of the products have no comment and DemoAttrList
// leaves the attribute out for them.
const QStringList Comments = {"", "Хит продаж", "", "Новинка сезона", "", "Выгодная упаковка", "", "Под заказ"};

// Links a leaf, addressed by its index, to its row in TreeSpec. The pointer stays valid because
// that list is static and constant.
struct TLeaf {
    const TNodeSpec *Spec;
    int CategoryId;
    // Zero-based number of the level 1 section above the leaf, used as the index into Branches().
    int TopIndex;
};

struct TTree {
    std::vector<TDemoCategory> Categories;
    std::vector<TLeaf> Leaves;
    // Stays 0 when no row has DirType 2.
    int NewSectionId = 0;
};

// Built once, on the first call, and shared by the functions below; they return references into it
// that hold until the program ends.
const TTree &Tree()
{
    static const TTree tree = [] {
        TTree t;
        // Indexed by level, so four places cover levels 1 to 3, with place 0 unused by the rows. A
        // fourth level would need a longer vector.
        std::vector<int> parents(4, 0); // last category id seen at each level
        int top = -1;
        int id = 0;
        for (const TNodeSpec &s : TreeSpec()) {
            ++id;
            if (s.Level == 1)
                ++top;
            // The row records itself before its children arrive. For example, row 3 has level 3
            // and finds its parent in parents[2], which is category 2, whose own parent is
            // category 1.
            parents[s.Level] = id;
            // The index is the number of leaves found so far, so it must be taken before the
            // push_back. Inner rows get -1.
            const int leaf = s.Kinds.isEmpty() ? -1 : int(t.Leaves.size());
            if (leaf >= 0)
                t.Leaves.push_back({&s, id, top});
            if (s.DirType == 2)
                t.NewSectionId = id;
            // A level 1 row gets parent 0. The last value is true for the categories of the first
            // two top-level sections and false for the others.
            t.Categories.push_back({id, s.Level == 1 ? 0 : parents[s.Level - 1], s.Level, id, QString::fromUtf8(s.Name),
                                    s.DirType, s.ViewId, leaf, top, top <= 1});
        }
        return t;
    }();
    return tree;
}

// A deterministic pseudo-random number in [0, 1) for a product and a purpose.
double Noise(int Id, int Salt)
{
    // Unsigned 32-bit arithmetic wraps by definition, so the same Id and Salt give the same number
    // on every platform and repeated builds give equal products. Changing a constant or a shift
    // changes prices, stocks and other values throughout the catalog.
    quint32 x = quint32(Id) * 2654435761u ^ quint32(Salt) * 40503u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    x *= 3266489917u;
    x ^= x >> 16;
    // Dividing by 2 to the power 32 keeps the result strictly below 1. Callers rely on that when
    // they multiply by a list size and cut to an index.
    return double(x) / 4294967296.0;
}

// Rounds to hundredths: 10.126 becomes 1012.6, then 1013, then 10.13.
double RoundMoney(double Value)
{
    return std::round(Value * 100.0) / 100.0;
}

QString Money(double Value)
{
    // The C locale gives a decimal point whatever the language of the system, so the output does
    // not vary between machines.
    return QLocale::c().toString(Value, 'f', 2);
}

// About 12 of 100 products get 0, the others 1 to 480. It uses up two salts, Salt and Salt + 1, so
// the callers' salts must lie at least two apart or the stocks would depend on each other.
int StockOf(int Id, int Salt)
{
    return Noise(Id, Salt) < 0.12 ? 0 : 1 + int(Noise(Id, Salt + 1) * 480);
}

} // namespace

const std::vector<TDemoCategory> &DemoCategories()
{
    return Tree().Categories;
}

// Entry i has manufacturer id i + 1, and the branches refer to these positions. Add names at the
// end only, or existing products change their maker.
const QStringList &DemoManufacturers()
{
    static const QStringList names = {
        "Деловой стиль", "Офис-Лайн",     "Северная мануфактура", "Чистый дом", "ЭкоХим", "Мастерок", "Уют",
        "Термо-М",       "Вкусная полка", "Сибирский чай",        "Берёзка",    "Светоч", "Энергия",  "ТекстильПром",
        "Ивтекс"};
    return names;
}

// The present tree has 33 leaves, so a catalog needs at least 33 products to have one in each of
// them.
int DemoLeafCount()
{
    return int(Tree().Leaves.size());
}

int DemoLeafCategoryId(int LeafIndex)
{
    // at() throws std::out_of_range for a wrong index, such as the -1 that inner categories carry.
    return Tree().Leaves.at(LeafIndex).CategoryId;
}

int DemoNewSectionId()
{
    return Tree().NewSectionId;
}

int DemoLeafOptionMode(int LeafIndex)
{
    return Tree().Leaves.at(LeafIndex).Spec->OptionMode;
}

// The result depends on nothing but Id, so products can be made singly, again and in any order. Id
// must be at least 1, because Id - 1 is used to index the leaves.
TDemoProduct MakeDemoProduct(int Id)
{
    const TTree &tree = Tree();
    const int leafCount = int(tree.Leaves.size());
    // Products are dealt out to the leaves in turn, so even a small catalog reaches many
    // categories. With 33 leaves, ids 1, 34, 67 and 100 fall into the first one.
    const TLeaf &leaf = tree.Leaves[(Id - 1) % leafCount];
    const TNodeSpec &spec = *leaf.Spec;
    const TBranchSpec &branch = Branches()[leaf.TopIndex];
    const int k = (Id - 1) / leafCount; // ordinal within the leaf
    const int kinds = int(spec.Kinds.size());
    const int variants = int(spec.Variants.size());
    // The ordinal is read like a number with mixed digits: kind changes fastest, then variant,
    // then series. Id 100 has k = 3 in a leaf of 2 kinds and 5 variants, so kind is 1, variant is
    // 3 / 2 = 1 and series is 3 / 10 = 0. Names in that leaf repeat only after 2 * 5 * 16 = 160
    // products.
    const int kind = k % kinds;
    const int variant = (k / kinds) % variants;
    const QString series = Series[(k / (kinds * variants)) % Series.size()];

    TDemoProduct p;
    p.Id = Id;
    // The id is padded with zeros to six digits, so product 100 is KA-000100; a longer id is kept
    // whole. Since the id is part of it, the number is unique.
    p.Number = QString("%1-%2").arg(branch.Prefix).arg(Id, 6, 10, QChar('0'));
    p.Name = QString("%1 %2 «%3»").arg(spec.Kinds[kind], spec.Variants[variant], series);
    // Adding kind shifts the sequence of makers between kinds. For id 100 this is (3 + 1) % 3 = 1,
    // the branch's second maker, and the final + 1 turns the position into an id.
    p.ManufacturerId = branch.Brands[(k + kind) % branch.Brands.size()] + 1;
    p.CategoryId = leaf.CategoryId;
    // One product in 25 is new, beginning with ids 7, 32 and 57.
    p.IsNew = Id % 25 == 7;
    p.Price = RoundMoney(spec.PriceLow + (spec.PriceHigh - spec.PriceLow) * Noise(Id, 1));
    // Both lower prices start from the rounded base price: 200.00 gives 180.00 and 164.00.
    p.Price2 = RoundMoney(p.Price * 0.9);
    p.Price3 = RoundMoney(p.Price * 0.82);
    // The salts 10, 20 and 30 make the three stocks independent, so a product can be missing in
    // one and present in another.
    p.State = StockOf(Id, 10);
    p.State2 = StockOf(Id, 20);
    p.State3 = StockOf(Id, 30);
    p.Pack = QString::fromUtf8(spec.Pack);
    p.Material = spec.Materials[(k + variant) % spec.Materials.size()];
    p.Country = Countries[int(Noise(Id, 40) * Countries.size())];
    p.Comment = Comments[int(Noise(Id, 41) * Comments.size())];
    p.ColorCodes = QString::number(1 + Id % 4);
    // Every fifth product has a second colour. The offset of 2 within a cycle of 4 guarantees that
    // it differs from the first: id 5 gives "2;4".
    if (Id % 5 == 0)
        p.ColorCodes += ";" + QString::number(1 + (Id + 2) % 4);
    p.Weight = QLocale::c().toString(0.05 + Noise(Id, 50) * 4.0, 'f', 2);
    p.Url = QString("http://www.example.com/catalog/%1").arg(p.Number.toLower());
    // Products 3, 53, 103 and so on carry their own price rules. For a base price of 200.00 the
    // amounts are opt=190.00, vip=180.00 and a MIN of 170.00; the PN and GN parts are fixed.
    if (Id % 50 == 3)
        p.Pricing = QString("<G>opt=%1 vip=%2</G><PN>5</PN><GN>3,5</GN><MIN>%3</MIN>")
                        .arg(Money(p.Price * 0.95), Money(p.Price * 0.9), Money(p.Price * 0.85));
    // Must come after the fields it quotes are set. The name is escaped for HTML, while material
    // and country go in as they stand, so those lists must not contain markup characters.
    p.Description =
        QString("<p><b>%1</b></p><p>%2</p><ul><li>Материал: %3</li><li>Страна производства: %4</li>"
                "<li>Артикул: %5</li></ul>")
            .arg(p.Name.toHtmlEscaped(), QString::fromUtf8(branch.Sentence), p.Material, p.Country, p.Number);
    p.KindIndex = kind;
    p.TopIndex = leaf.TopIndex;
    p.LeafCount = leafCount;
    return p;
}

// Builds one string of entries, each an attribute number, "~t" and the value, joined by "~n". Both
// separators are a tilde followed by a letter, not escape characters, so the values must not
// contain them. Attributes 9 and 11 are listed with an empty value for every product.
QString DemoAttrList(const TDemoProduct &Product)
{
    QStringList entries = {"3~t" + Product.Material,
                           "4~t" + Product.Country,
                           "6~t" + Product.ColorCodes,
                           "7~t" + Product.Weight,
                           "8~t" + Product.Url,
                           "9~t",
                           "11~t"};
    // Position 2 lies between attributes 4 and 6, which keeps the numbers ascending. An empty
    // comment adds no entry at all, unlike attributes 9 and 11.
    if (!Product.Comment.isEmpty())
        entries.insert(2, "5~t" + Product.Comment);
    return entries.join("~n");
}
