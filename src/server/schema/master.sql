-- The master database (main.mdb): the account sets and the administration password.

create table ztlb (
  ztm   varchar(50) not null,
  -- the account set's folder under the data folder, hence lower-case letters and digits only
  ztdir varchar(50) not null,
  bz    varchar(200),
  jlrq  timestamp default current_timestamp,
  constraint pk_ztlb primary key (ztm),
  constraint uq_ztlb_ztdir unique (ztdir),
  constraint ck_ztlb_ztdir check (ztdir similar to '[a-z0-9]+')
);

-- Names are unique ignoring case.
create unique index ux_ztlb_ztm_upper on ztlb computed by (upper(ztm));
create index ix_ztlb_jlrq on ztlb (jlrq);

-- Exactly one row. Wide enough for a salted hash text.
create table ztglmm (
  mm varchar(255)
);

insert into ztglmm (mm) values ('735');
