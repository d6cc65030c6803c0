<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>FontDialogWindow</name>
    <message>
        <source>Regular</source>
        <translation>Обычный</translation>
    </message>
    <message>
        <source>Italic</source>
        <translation>Курсив</translation>
    </message>
    <message>
        <source>Bold</source>
        <translation>Полужирный</translation>
    </message>
    <message>
        <source>Bold Italic</source>
        <translation>Полужирный курсив</translation>
    </message>
    <message>
        <source>Western</source>
        <translation>Западный</translation>
    </message>
    <message>
        <source>Cyrillic</source>
        <translation>Кириллица</translation>
    </message>
    <message>
        <source>Central European</source>
        <translation>Центральноевропейский</translation>
    </message>
    <message>
        <source>Greek</source>
        <translation>Греческий</translation>
    </message>
    <message>
        <source>Turkish</source>
        <translation>Турецкий</translation>
    </message>
    <message>
        <source>Hebrew</source>
        <translation>Иврит</translation>
    </message>
    <message>
        <source>Arabic</source>
        <translation>Арабский</translation>
    </message>
    <message>
        <source>Baltic</source>
        <translation>Балтийский</translation>
    </message>
    <message>
        <source>Vietnamese</source>
        <translation>Вьетнамский</translation>
    </message>
    <message>
        <source>Thai</source>
        <translation>Тайский</translation>
    </message>
    <message>
        <source>OEM/DOS</source>
        <translation>OEM/DOS</translation>
    </message>
    <message>
        <source>Symbol</source>
        <translation>Символьный</translation>
    </message>
    <message>
        <source>Japanese</source>
        <translation>Японский</translation>
    </message>
    <message>
        <source>Hangul</source>
        <translation>Корейский</translation>
    </message>
    <message>
        <source>Chinese Simplified</source>
        <translation>Китайский упрощённый</translation>
    </message>
    <message>
        <source>Chinese Traditional</source>
        <translation>Китайский традиционный</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>Шрифт</translation>
    </message>
    <message>
        <source>Effects</source>
        <translation>Эффекты</translation>
    </message>
    <message>
        <source>Stri&amp;keout</source>
        <translation>Зачёр&amp;кнутый</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>П&amp;одчёркнутый</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Образец</translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation>&amp;Применить</translation>
    </message>
    <message>
        <source>&amp;Color:</source>
        <translation>&amp;Цвет:</translation>
    </message>
    <message>
        <source>&amp;Font:</source>
        <translation>&amp;Шрифт:</translation>
    </message>
    <message>
        <source>Font st&amp;yle:</source>
        <translation>&amp;Начертание:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>&amp;Размер:</translation>
    </message>
    <message>
        <source>Sc&amp;ript:</source>
        <translation>На&amp;бор символов:</translation>
    </message>
    <message>
        <source>Black</source>
        <translation>Чёрный</translation>
    </message>
    <message>
        <source>Maroon</source>
        <translation>Бордовый</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Зелёный</translation>
    </message>
    <message>
        <source>Olive</source>
        <translation>Оливковый</translation>
    </message>
    <message>
        <source>Navy</source>
        <translation>Тёмно-синий</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Пурпурный</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Сине-зелёный</translation>
    </message>
    <message>
        <source>Gray</source>
        <translation>Серый</translation>
    </message>
    <message>
        <source>Silver</source>
        <translation>Серебристый</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Красный</translation>
    </message>
    <message>
        <source>Lime</source>
        <translation>Ярко-зелёный</translation>
    </message>
    <message>
        <source>Yellow</source>
        <translation>Жёлтый</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Синий</translation>
    </message>
    <message>
        <source>Fuchsia</source>
        <translation>Фуксия</translation>
    </message>
    <message>
        <source>Aqua</source>
        <translation>Голубой</translation>
    </message>
    <message>
        <source>White</source>
        <translation>Белый</translation>
    </message>
</context>
<context>
    <name>MessageBoxPresenter</name>
    <message numerus="yes">
        <source>Repeated %n time(s) since this message appeared.</source>
        <translation>
            <numerusform>С тех пор, как появилось это сообщение, оно повторилось %n раз.</numerusform>
            <numerusform>С тех пор, как появилось это сообщение, оно повторилось %n раза.</numerusform>
            <numerusform>С тех пор, как появилось это сообщение, оно повторилось %n раз.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message>
        <source>Velmora does not know where to keep your settings and texts: neither HOME nor XDG_DATA_HOME is set.

Start Velmora from your desktop session, or set HOME to your home folder.</source>
        <translation>Велмора не знает, где хранить ваши настройки и тексты: не заданы ни HOME, ни XDG_DATA_HOME.

Запустите Велмору из своего рабочего стола или задайте в HOME свою домашнюю папку.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder for your settings and texts: %1 is a link to %2, which does not exist.

Make the folder the link leads to, or remove the link, then start Velmora again.</source>
        <translation>Велмора не может создать папку для ваших настроек и текстов: %1 — ссылка на %2, которого нет.

Создайте папку, на которую ведёт ссылка, или удалите ссылку, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder for your settings and texts: %1 is a file, not a folder.

Rename or remove that file, then start Velmora again.</source>
        <translation>Велмора не может создать папку для ваших настроек и текстов: %1 — файл, а не папка.

Переименуйте или удалите этот файл, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora cannot make its folder %1 for your settings and texts: you may not write in %2.

Make your home folder writable for you, or set XDG_DATA_HOME to a folder you may write in, then start Velmora again.</source>
        <translation>Велмора не может создать папку %1 для ваших настроек и текстов: у вас нет права записи в %2.

Сделайте свою домашнюю папку доступной для записи или задайте в XDG_DATA_HOME папку, в которую вы можете писать, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora could not copy the program or its sample texts into %1.

The disc may be full: free some room, then start Velmora again.</source>
        <translation>Велмора не смогла скопировать программу или примеры текстов в %1.

Возможно, диск заполнен: освободите место, затем запустите Велмору снова.</translation>
    </message>
    <message>
        <source>Velmora cannot run from %1: the file system of your home does not let programs run, and there is no other folder of yours to run it from (XDG_RUNTIME_DIR is not set or not usable).

Start Velmora from a desktop session, which provides XDG_RUNTIME_DIR, or ask your administrator to let programs run from your home.</source>
        <translation>Велмора не может запуститься из %1: файловая система вашей домашней папки не позволяет запускать программы, а другой вашей папки, откуда её можно запустить, нет (XDG_RUNTIME_DIR не задан или непригоден).

Запустите Велмору из сеанса рабочего стола, который задаёт XDG_RUNTIME_DIR, или попросите администратора разрешить запуск программ из вашей домашней папки.</translation>
    </message>
    <message>
        <source>This copy of Velmora in %1 belongs to an installed Velmora that is no longer there: its pictures, %2, are gone.

Install the velmora package again and start Velmora from the menu; or, to be rid of it, remove the folder (your settings are in Config.ini and your texts in To_read there).</source>
        <translation>Эта копия Велморы в %1 принадлежит установленной Велморе, которой больше нет: её картинок, %2, не стало.

Установите пакет velmora снова и запускайте Велмору из меню; или, чтобы избавиться от копии, удалите эту папку (ваши настройки — в её Config.ini, ваши тексты — в To_read).</translation>
    </message>
</context>
<context>
    <name>QPlatformTheme</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>TForm</name>
    <message>
        <source>Close without saving</source>
        <translation>Закрыть без сохранения</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>The reading folder &quot;%1&quot; holds no text to read</source>
        <translation>В папке для чтения «%1» нет ни одного текста</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Space</source>
        <translation>Пробел</translation>
    </message>
    <message>
        <source>Next line</source>
        <translation>Следующая строка</translation>
    </message>
    <message>
        <source>Right, Down</source>
        <translation>Вправо, Вниз</translation>
    </message>
    <message>
        <source>Previous line</source>
        <translation>Предыдущая строка</translation>
    </message>
    <message>
        <source>Left, Up</source>
        <translation>Влево, Вверх</translation>
    </message>
    <message>
        <source>First line</source>
        <translation>Первая строка</translation>
    </message>
    <message>
        <source>Last line</source>
        <translation>Последняя строка</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>Быстрее</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>Медленнее</translation>
    </message>
    <message>
        <source>Full screen</source>
        <translation>Во весь экран</translation>
    </message>
    <message>
        <source>Progress line</source>
        <translation>Ход чтения</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Клавиши</translation>
    </message>
    <message>
        <source>%1 ms a line</source>
        <translation>%1 мс на строку</translation>
    </message>
    <message>
        <source>line %1 of %2 · %3 · about %4 left</source>
        <translation>строка %1 из %2 · %3 · осталось около %4</translation>
    </message>
    <message>
        <source>Escape</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Leave full screen</source>
        <translation>Выйти из полноэкранного режима</translation>
    </message>
    <message>
        <source>Double click</source>
        <translation>Двойной щелчок</translation>
    </message>
    <message>
        <source>I</source>
        <translation>I (Ш)</translation>
    </message>
    <message>
        <source> · late frames: %1</source>
        <translation> · запоздавших кадров: %1</translation>
    </message>
</context>
</TS>
