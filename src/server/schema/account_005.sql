-- Account set, version 5: the next note number is one index lookup. Numbers of one prefix sort
-- as text, so once a day's running number passes 999 the greatest three-digit number sorts
-- above the four-digit ones, and the search for the greatest number of a width walked past
-- every number of the other widths. Padded on the left to the column's length, numbers of one
-- length sort together, and within them as numbers.

create descending index ix_shdzb_djbh_width on shdzb computed by (lpad(djbh, 30));
commit;

-- Last, so that a database whose upgrade was cut short is not taken for upgraded.
insert into zn_schema (version) values (5);
